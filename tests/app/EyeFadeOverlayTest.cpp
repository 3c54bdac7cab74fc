/*
 * Checks the fades that cover the eyes, first as data and then as pixels. The first test steps a
 * rig world on a null renderer and reads the overlays recorded for each camera's pass while fades
 * start, run, clear and are switched off. The second draws coloured skies with headless GL and
 * reads the eye images back, which also proves which face lies ahead before and after a turn. In
 * both, a change to the rig shows only after the world has been stepped.
 */
#include "app/EyeFadeOverlay.h"

#include <gtest/gtest.h>

#include "render/GlRenderer.h"
#include "render/NullRenderer.h"
#include "RigFixture.h"

using apptest::RigWorld;
using device::VR_SDKWrapper;
using render::Eye;

namespace {

using Rgba = std::array<int, 4>;

engine::TexturePtr Solid(const Rgba& c) {
    return engine::Texture::Solid(4, 4, static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                                  static_cast<std::uint8_t>(c[2]));
}

// Sky materials as the presentation makes them: one per sub-mesh (front,
// right, back, left, up, down), "_Rotation" 180; `scale` dims every face.
RigWorld::Materials SkyMaterials(int scale) {
    const Rgba faces[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                           {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    RigWorld::Materials out;
    for (const auto& f : faces) {
        auto m = std::make_shared<engine::Material>("Skybox/UndistortSkyMesh");
        // The division is on integers, so a scale of 2 turns 255 into 127, the value expected of
        // the right eye below.
        m->SetMainTexture(Solid({f[0] / scale, f[1] / scale, f[2] / scale, 255}));
        m->SetFloat("_Rotation", 180.0f);
        out.push_back(m);
    }
    return out;
}

Rgba PixelAt(const std::vector<std::uint8_t>& px, render::FrameSize size, int x, int y) {
    // Rows lie one after another with four bytes a pixel: in an image 64 wide, x = 2, y = 1 starts
    // at byte (64 + 2) * 4 = 264.
    const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) + static_cast<std::size_t>(x)) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

::testing::AssertionResult Near(const Rgba& a, const Rgba& b, int tolerance) {
    // Only red, green and blue are compared; the alpha in the expected colours has no effect.
    for (std::size_t c = 0; c < 3; ++c) {
        if (std::abs(a[c] - b[c]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "got (" << a[0] << ", " << a[1] << ", " << a[2] << "), want (" << b[0] << ", " << b[1] << ", "
                   << b[2] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The overlays of the last frame's passes of one camera.
std::vector<render::OverlayItem> OverlaysOf(const render::NullRenderer& r, const engine::Camera& camera, Eye eye) {
    for (const auto& pass : r.lastFrame()) {
        // A pass is matched to its camera by eye and culling mask, so the cameras asked about need
        // masks that differ within an eye.
        if (pass.eye == eye && pass.camera.cullingMask == camera.cullingMask) return pass.overlays;
    }
    // The empty list returned for a missing pass would satisfy the tests that expect no overlay,
    // so the missing pass is recorded as a failure of its own.
    ADD_FAILURE() << "no pass of " << camera.gameObject().name();
    return {};
}

}  // namespace

TEST(EyeFadeOverlayTest, EachEyeCameraCarriesItsOwnFadeAndTheUiCameraNone) {
    RigWorld world;
    render::NullRenderer renderer{{200, 100}};
    world.Load(renderer);
    const auto& rig = world.rig;

    // The lobby starts held behind opaque fades.
    for (auto [camera, eye] : {std::pair{rig.leftCamera, Eye::Left}, std::pair{rig.rightCamera, Eye::Right}}) {
        auto overlays = OverlaysOf(renderer, *camera, eye);
        ASSERT_EQ(overlays.size(), 1u);
        EXPECT_EQ(overlays[0].color, (engine::Color{0.01f, 0.01f, 0.01f, 1.0f}));
        EXPECT_FALSE(overlays[0].texture);
        EXPECT_EQ(overlays[0].width, 1.0f);
    }
    EXPECT_TRUE(OverlaysOf(renderer, *rig.uiCamera, Eye::Left).empty());
    EXPECT_TRUE(OverlaysOf(renderer, *rig.uiCamera, Eye::Right).empty());

    // Fading out half way shows the alpha reached.
    rig.wrapper->ScreenFade(0.4f, VR_SDKWrapper::ScreenFadeMode::FadeOut, false);
    world.StepFor(0.2);
    // Halfway through a fade of 0.4 s the alpha should be near 0.5; the wide bounds leave room for
    // the size of the steps.
    const float alpha = OverlaysOf(renderer, *rig.leftCamera, Eye::Left).at(0).color.a;
    EXPECT_GT(alpha, 0.3f);
    EXPECT_LT(alpha, 0.7f);

    // Faded in and cleared: nothing over either eye.
    rig.wrapper->ScreenFade(0.2f, VR_SDKWrapper::ScreenFadeMode::FadeIn, true);
    // Stepping 0.3 s takes the fade of 0.2 s past its end.
    world.StepFor(0.3);
    EXPECT_TRUE(OverlaysOf(renderer, *rig.leftCamera, Eye::Left).empty());
    EXPECT_TRUE(OverlaysOf(renderer, *rig.rightCamera, Eye::Right).empty());

    // Held again, but one eye's fade switched off: only the other eye is covered.
    rig.wrapper->ScreenFade(0.0f, VR_SDKWrapper::ScreenFadeMode::FadeOut, false);
    world.Step();
    rig.leftFade->SetEnabled(false);
    world.Step();
    EXPECT_TRUE(OverlaysOf(renderer, *rig.leftCamera, Eye::Left).empty());
    EXPECT_EQ(OverlaysOf(renderer, *rig.rightCamera, Eye::Right).size(), 1u);
}

TEST(EyeFadeOverlayTest, ThroughTheRigFadeOfAlphaOneIsBlackThenFrontIsAheadAndRightToTheRight) {
    std::string error;
    auto renderer = render::GlRenderer::CreateHeadless({{64, 64}, {128, 64}, 16, 16}, error);
    if (!renderer) GTEST_SKIP() << "no headless GL here: " << error;
    RigWorld world;
    // The right sky has half the brightness of the left, so a view that got the other eye's sky is
    // noticed.
    world.Load(*renderer, SkyMaterials(1), SkyMaterials(2));
    auto eyeAt = [&](Eye eye, int x, int y) { return PixelAt(renderer->ReadEyePixels(eye), renderer->eyeSize(), x, y); };

    for (Eye eye : {Eye::Left, Eye::Right}) {
        for (int x : {2, 32, 61}) {
            // The fade's colour of 0.01 comes to 2.55 of 255, hence 3. The nine points include
            // places two pixels from each edge, so an overlay that falls short of the borders
            // fails.
            for (int y : {2, 32, 61}) EXPECT_TRUE(Near(eyeAt(eye, x, y), {3, 3, 3, 255}, 2)) << x << "," << y;
        }
    }

    world.rig.wrapper->ScreenFade(0.2f, VR_SDKWrapper::ScreenFadeMode::FadeIn, true);
    world.StepFor(0.3);
    EXPECT_TRUE(Near(eyeAt(Eye::Left, 32, 32), {255, 0, 0, 255}, 4)) << "the left sky's front, ahead";
    EXPECT_TRUE(Near(eyeAt(Eye::Right, 32, 32), {127, 0, 0, 255}, 4)) << "the right sky's front, ahead";

    // The rig turned a quarter to the right: the right face ahead.
    world.rig.wrapper->prefabTransform()->SetRotation(engine::Quat::Euler(0.0f, 90.0f, 0.0f));
    world.Step();
    EXPECT_TRUE(Near(eyeAt(Eye::Left, 32, 32), {0, 255, 0, 255}, 4));
    EXPECT_TRUE(Near(eyeAt(Eye::Right, 32, 32), {0, 127, 0, 255}, 4));
}
