/*
 * Checks how a viewer's measurements become lens positions and per-eye frusta. The frusta are
 * compared as tangents, which come from the distance between a lens centre and the screen edges
 * divided by the screen distance, then pass through the distortion and are capped by the field of
 * view limits. The tests start from one symmetric profile and change only the measurements they
 * are about, ending with values that make no physical sense.
 */
#include "render/ViewerProfile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Math.h"

using render::Eye;
using render::EyeFrustum;
using render::FovTangents;
using render::LensCenterOnScreen;
using render::ViewerProfile;

namespace {

// A 0.12 x 0.07 m screen whose lenses sit in the middle of each half.
ViewerProfile CenteredProfile() {
    ViewerProfile p;
    p.screen = {0.12f, 0.07f, 0.003f};
    p.lenses.separation = 0.06f;
    p.lenses.screenDistance = 0.04f;
    p.lenses.alignment = ViewerProfile::kAlignCenter;
    // The tangent of 60 degrees is about 1.73, wide enough that the screen edges and not these
    // limits decide the frusta of the unchanged profile.
    p.maxFov = {60, 60, 60, 60};
    return p;
}

void ExpectFrustum(const FovTangents& actual, const FovTangents& expected, float eps = 1e-5f) {
    EXPECT_NEAR(actual.left, expected.left, eps);
    EXPECT_NEAR(actual.right, expected.right, eps);
    EXPECT_NEAR(actual.bottom, expected.bottom, eps);
    EXPECT_NEAR(actual.top, expected.top, eps);
}

}  // namespace

TEST(ViewerProfileTest, CenteredLensGivesSymmetricFrusta) {
    ViewerProfile p = CenteredProfile();
    for (Eye eye : {Eye::Left, Eye::Right}) {
        SCOPED_TRACE(eye == Eye::Left ? "left" : "right");
        FovTangents f = EyeFrustum(p, eye);
        EXPECT_NEAR(f.left, f.right, 1e-6f);
        EXPECT_NEAR(f.bottom, f.top, 1e-6f);
        // 0.03 m to each side at 0.04 m, seen through the lens.
        EXPECT_NEAR(f.left, p.distortion.Distort(0.75f), 1e-5f);
        // The lens is 0.035 m from the upper and lower edges, so the tangent before distortion is
        // 0.875.
        EXPECT_NEAR(f.top, p.distortion.Distort(0.035f / 0.04f), 1e-5f);
    }
}

TEST(ViewerProfileTest, EdgesFollowTheScreenUntilTheLensLimit) {
    ViewerProfile p = CenteredProfile();
    // The default distortion leaves tangents as they are, so the expected values are plain ratios:
    // 0.7, 0.8, 0.75 and 1.
    p.distortion = render::LensDistortion();
    p.lenses.separation = 0.064f;  // lens centres 0.028 m from the outer edges, 0.032 m from the middle
    p.lenses.alignment = ViewerProfile::kAlignBottom;
    p.lenses.offset = 0.033f;  // 0.030 m above the screen's lower edge
    ExpectFrustum(EyeFrustum(p, Eye::Left), {0.028f / 0.04f, 0.032f / 0.04f, 0.030f / 0.04f, 0.040f / 0.04f});
    // The right eye is the mirror image.
    ExpectFrustum(EyeFrustum(p, Eye::Right), {0.032f / 0.04f, 0.028f / 0.04f, 0.030f / 0.04f, 0.040f / 0.04f});

    // Each limit now lies inside the screen edge it competes with, for example tan 20 = 0.36
    // against 0.7. Outer and inner swap between left and right with the eye, while upper and lower
    // stay.
    p.maxFov = {20, 30, 40, 10};  // outer, inner, upper, lower
    const float t20 = std::tan(20 * engine::Mathf::Deg2Rad);
    const float t30 = std::tan(30 * engine::Mathf::Deg2Rad);
    const float t10 = std::tan(10 * engine::Mathf::Deg2Rad);
    const float t40 = std::tan(40 * engine::Mathf::Deg2Rad);
    ExpectFrustum(EyeFrustum(p, Eye::Left), {t20, t30, t10, std::min(t40, 1.0f)});
    ExpectFrustum(EyeFrustum(p, Eye::Right), {t30, t20, t10, std::min(t40, 1.0f)});
}

TEST(ViewerProfileTest, LensHeightFollowsTheAlignment) {
    // The border is taken off the offset, 0.035 - 0.003 = 0.032, and measured from the lower or
    // the upper edge. An unknown alignment such as 5 is handled as centred.
    struct Case {
        int alignment;
        float y;
    };
    // Screen 0.07 m high, lenses 0.035 m from the tray, 0.003 m of border.
    const Case cases[] = {{ViewerProfile::kAlignBottom, 0.032f},
                          {ViewerProfile::kAlignTop, 0.07f - 0.032f},
                          {ViewerProfile::kAlignCenter, 0.035f},
                          {5, 0.035f}};
    for (const auto& c : cases) {
        ViewerProfile p = CenteredProfile();
        p.lenses.offset = 0.035f;
        p.lenses.alignment = c.alignment;
        SCOPED_TRACE(c.alignment);
        EXPECT_NEAR(LensCenterOnScreen(p, Eye::Left).y, c.y, 1e-6f);
        EXPECT_NEAR(LensCenterOnScreen(p, Eye::Right).y, c.y, 1e-6f);
    }
    ViewerProfile p = CenteredProfile();
    EXPECT_NEAR(LensCenterOnScreen(p, Eye::Left).x, 0.03f, 1e-6f);
    EXPECT_NEAR(LensCenterOnScreen(p, Eye::Right).x, 0.09f, 1e-6f);
    // Each eye sits half the lens separation from the middle, the left one on the negative side.
    EXPECT_FLOAT_EQ(render::EyeOffsetX(p, Eye::Left), -0.03f);
    EXPECT_FLOAT_EQ(render::EyeOffsetX(p, Eye::Right), 0.03f);
}

TEST(ViewerProfileTest, BrokenMeasurementsGiveFiniteFrusta) {
    struct Case {
        const char* what;
        float width, screenDistance;
    };
    // In the last case the lenses are 0.06 m apart on a 0.02 m screen, so the outer edge distance
    // is 0.01 - 0.03 = -0.02 and must not come through as a negative tangent.
    const Case cases[] = {
        {"zero screen distance", 0.12f, 0.0f},
        {"infinite screen (zero dpi)", INFINITY, 0.04f},
        {"NaN screen", NAN, 0.04f},
        {"lenses wider than the screen", 0.02f, 0.04f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerProfile p = CenteredProfile();
        p.screen.width = c.width;
        p.lenses.screenDistance = c.screenDistance;
        for (Eye eye : {Eye::Left, Eye::Right}) {
            FovTangents f = EyeFrustum(p, eye);
            for (float t : {f.left, f.right, f.bottom, f.top}) {
                EXPECT_TRUE(std::isfinite(t));
                EXPECT_GE(t, 0.0f);
            }
        }
    }
}
