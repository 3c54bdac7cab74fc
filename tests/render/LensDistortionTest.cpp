/*
 * Checks a radial distortion that takes r to r (1 + k1 r^2 + k2 r^4), and the inverse fitted to
 * it. That inverse is a LensDistortion too, so a test can send a radius through both and expect it
 * back. A fit with nothing to work on yields an empty coefficient list.
 */
#include "render/LensDistortion.h"

#include <gtest/gtest.h>

#include <cmath>

using render::LensDistortion;

TEST(LensDistortionTest, DistortsByTheRadialPolynomial) {
    LensDistortion d(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(d.Distort(0.0f), 0.0f);
    // 0.8 (1 + 0.5 * 0.64 + 0.25 * 0.4096)
    EXPECT_NEAR(d.Distort(0.8f), 0.8f * (1.0f + 0.32f + 0.1024f), 1e-6f);
    EXPECT_FLOAT_EQ(LensDistortion().Distort(0.7f), 0.7f);
}

TEST(LensDistortionTest, FittedInverseRoundTripsOverTheLensRadius) {
    struct Case {
        float k1, k2;
    };
    // Pincushion of varying strength, a mild barrel, and none.
    const Case cases[] = {{0.441f, 0.156f}, {0.34f, 0.55f}, {0.4f, 0.2f}, {1.0f, 1.0f}, {-0.1f, 0.02f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "k1 " << c.k1 << " k2 " << c.k2);
        LensDistortion d(c.k1, c.k2);
        LensDistortion inverse = d.ApproximateInverse(1.0f, 100);
        double worst = 0.0;
        for (int i = 0; i <= 200; ++i) {
            float r = static_cast<float>(i) / 200.0f;
            // The inverse runs first and the real distortion undoes it. Over 201 radii from 0 to
            // 1, the worst miss must stay below a thousandth of the lens radius.
            worst = std::fmax(worst, std::fabs(d.Distort(inverse.Distort(r)) - r));
        }
        EXPECT_LT(worst, 1e-3);
    }
}

TEST(LensDistortionTest, InverseOfNoDistortionIsNone) {
    LensDistortion inverse = LensDistortion().ApproximateInverse();
    for (float k : inverse.coefficients()) EXPECT_NEAR(k, 0.0f, 1e-7f);
}

TEST(LensDistortionTest, DegenerateFitArgumentsGiveNoDistortion) {
    LensDistortion d(0.4f, 0.2f);
    EXPECT_TRUE(d.ApproximateInverse(0.0f).coefficients().empty());
    EXPECT_TRUE(d.ApproximateInverse(1.0f, 0).coefficients().empty());
    EXPECT_TRUE(d.ApproximateInverse(std::nanf(""), 100).coefficients().empty());
}
