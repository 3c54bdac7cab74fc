#include "render/DistortionMesh.h"

#include <gtest/gtest.h>

#include <cmath>

using render::DistortionMesh;
using render::Eye;
using render::ViewerProfile;

namespace {

ViewerProfile Profile(render::LensDistortion distortion) {
    ViewerProfile p;
    p.screen = {0.12f, 0.07f, 0.003f};
    p.lenses.separation = 0.06f;
    p.lenses.screenDistance = 0.04f;
    p.lenses.alignment = ViewerProfile::kAlignCenter;
    p.maxFov = {80, 80, 80, 80};
    p.distortion = distortion;
    return p;
}

DistortionMesh Build(const ViewerProfile& p, Eye eye, int cells = 8) {
    return DistortionMesh::Build(p, eye, render::EyeFrustum(p, eye), cells, cells);
}

}  // namespace

TEST(DistortionMeshTest, EachEyeCoversItsHalfOfTheScreen) {
    const ViewerProfile p = Profile({0.4f, 0.2f});
    struct Case {
        Eye eye;
        float left, right;
    };
    for (const auto& c : {Case{Eye::Left, -1.0f, 0.0f}, Case{Eye::Right, 0.0f, 1.0f}}) {
        DistortionMesh m = Build(p, c.eye);
        EXPECT_FLOAT_EQ(m.At(0, 0).position.x, c.left);
        EXPECT_FLOAT_EQ(m.At(m.columns(), m.rows()).position.x, c.right);
        EXPECT_FLOAT_EQ(m.At(0, 0).position.y, -1.0f);
        EXPECT_FLOAT_EQ(m.At(m.columns(), m.rows()).position.y, 1.0f);
        EXPECT_EQ(m.vertices().size(), 81u);
        ASSERT_EQ(m.indices().size(), 8u * 8u * 6u);
        for (auto i : m.indices()) ASSERT_LT(i, m.vertices().size());
    }
}

TEST(DistortionMeshTest, WithoutDistortionUvsFollowTheScreenLinearly) {
    const ViewerProfile p = Profile({});
    DistortionMesh m = Build(p, Eye::Left);
    // Lens centred on its half: the half's middle is the texture's middle,
    // its edges along the lens axes the texture's edges.
    EXPECT_NEAR(m.At(4, 4).uv.x, 0.5f, 1e-5f);
    EXPECT_NEAR(m.At(4, 4).uv.y, 0.5f, 1e-5f);
    EXPECT_NEAR(m.At(0, 4).uv.x, 0.0f, 1e-5f);
    EXPECT_NEAR(m.At(8, 4).uv.x, 1.0f, 1e-5f);
    EXPECT_NEAR(m.At(4, 0).uv.y, 0.0f, 1e-5f);
    EXPECT_NEAR(m.At(4, 8).uv.y, 1.0f, 1e-5f);
    EXPECT_NEAR(m.At(2, 6).uv.x, 0.25f, 1e-5f);
    EXPECT_NEAR(m.At(2, 6).uv.y, 0.75f, 1e-5f);
}

TEST(DistortionMeshTest, LensSpreadsTheCentreOfTheViewAndSqueezesItsEdges) {
    const ViewerProfile plain = Profile({});
    const ViewerProfile lens = Profile({0.4f, 0.2f});
    DistortionMesh flat = Build(plain, Eye::Right);
    DistortionMesh bent = Build(lens, Eye::Right);
    // The lens axis still shows the view's centre, the half's edges its edges...
    EXPECT_NEAR(bent.At(4, 4).uv.x, 0.5f, 1e-5f);
    EXPECT_NEAR(bent.At(0, 4).uv.x, 0.0f, 1e-5f);
    EXPECT_NEAR(bent.At(8, 4).uv.x, 1.0f, 1e-5f);
    // ...but the centre of the view takes more of the screen (points near the
    // axis sample nearer the middle), and a corner lies past the rendered view.
    EXPECT_LT(std::fabs(bent.At(5, 4).uv.x - 0.5f), std::fabs(flat.At(5, 4).uv.x - 0.5f));
    EXPECT_LT(bent.At(0, 0).uv.x, 0.0f);
    EXPECT_LT(bent.At(0, 0).uv.y, 0.0f);
}

TEST(DistortionMeshTest, UnusableProfileDrawsNothing) {
    ViewerProfile p = Profile({0.4f, 0.2f});
    p.lenses.screenDistance = 0.0f;
    DistortionMesh m = Build(p, Eye::Left);
    for (const auto& v : m.vertices()) {
        EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
        EXPECT_LT(v.uv.x, 0.0f);
    }
}
