#include <gtest/gtest.h>

#include <cmath>

#include "devtools/ColorHSV.h"
#include "devtools/DebugViews.h"
#include "devtools/FrustumGeometry.h"

namespace {

struct HsvCase {
    float h, s, v;
    engine::Color expected;
};

TEST(ColorHSVTest, ConvertsAroundTheHueCircle) {
    const HsvCase cases[] = {
        {0, 1, 1, {1, 0, 0, 1}},          {60, 1, 1, {1, 1, 0, 1}},     {120, 1, 1, {0, 1, 0, 1}},
        {180, 1, 1, {0, 1, 1, 1}},        {240, 1, 1, {0, 0, 1, 1}},    {300, 1, 1, {1, 0, 1, 1}},
        {360, 1, 1, {1, 0, 0, 1}},        {30, 1, 1, {1, 0.5f, 0, 1}},  {90, 0.5f, 1, {0.75f, 1, 0.5f, 1}},
        {200, 0, 0.3f, {0.3f, 0.3f, 0.3f, 1}},  // no saturation: grey whatever the hue
        {-60, 1, 1, {1, 0, 1, 1}},        {-30, 1, 1, {1, 0, 0.5f, 1}}, {720, 1, 0.5f, {0.5f, 0, 0, 1}},
        {NAN, 1, 1, {1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        const engine::Color got = devtools::ColorHSV(c.h, c.s, c.v).ToColor();
        EXPECT_NEAR(got.r, c.expected.r, 1e-5f) << "hue " << c.h;
        EXPECT_NEAR(got.g, c.expected.g, 1e-5f) << "hue " << c.h;
        EXPECT_NEAR(got.b, c.expected.b, 1e-5f) << "hue " << c.h;
        EXPECT_EQ(got.a, 1.0f);
    }
    // A hue far beyond one turn still gives a colour (no cast of a huge float).
    for (float huge : {1.0e30f, -1.0e30f, INFINITY}) {
        const engine::Color c = devtools::ColorHSV(huge, 1, 1).ToColor();
        for (float channel : {c.r, c.g, c.b}) {
            EXPECT_GE(channel, 0.0f) << huge;
            EXPECT_LE(channel, 1.0f) << huge;
        }
    }
    EXPECT_EQ(devtools::ColorHSV(10, 0, 0.2f, 0.4f).ToColor().a, 0.4f);
    EXPECT_EQ(devtools::ColorHSV(10, 1, 1, 0.4f).ToColor().a, 0.4f);
}

TEST(Plane3IntersectTest, MeetsAtTheCommonPointOrNowhere) {
    using devtools::Plane;
    // x = 1, y = 2, z = 3 written as n·p + d = 0.
    const Plane x{{1, 0, 0}, -1}, y{{0, 1, 0}, -2}, z{{0, 0, 1}, -3};
    const engine::Vector3 p = devtools::Plane3Intersect(x, y, z);
    EXPECT_NEAR(p.x, 1, 1e-6f);
    EXPECT_NEAR(p.y, 2, 1e-6f);
    EXPECT_NEAR(p.z, 3, 1e-6f);
    // Tilted planes: x + y = 0, y − z = 1, z = 3 → (−4, 4, 3).
    const Plane a{glm::normalize(engine::Vector3(1, 1, 0)), 0.0f};
    const Plane b{glm::normalize(engine::Vector3(0, 1, -1)), -1.0f / std::sqrt(2.0f)};
    const engine::Vector3 q = devtools::Plane3Intersect(a, b, z);
    EXPECT_NEAR(q.x, -4, 1e-5f);
    EXPECT_NEAR(q.y, 4, 1e-5f);
    EXPECT_NEAR(q.z, 3, 1e-5f);
    // Two parallel planes have no common point.
    const Plane x2{{1, 0, 0}, -5};
    const engine::Vector3 none = devtools::Plane3Intersect(x, x2, z);
    EXPECT_FALSE(std::isfinite(none.x) && std::isfinite(none.y) && std::isfinite(none.z));
}

TEST(DeleteMeCalcTest, ChanceOfAtLeastOneHit) {
    struct Case {
        float inclusion, set;
        int times;
        float prob;
    } cases[] = {{1, 2, 1, 0.5f}, {0, 2, 3, 0.0f}, {2, 2, 1, 1.0f}, {5, 5, 4, 1.0f}, {1, 4, 2, 1 - 0.5625f},
                 {1, 10, 0, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(devtools::deletemecalc::Probability(c.inclusion, c.set, c.times), c.prob, 1e-6f)
            << c.inclusion << "/" << c.set << " x" << c.times;
    }
}

}  // namespace
