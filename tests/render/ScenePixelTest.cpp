// The engine's scene drawn on the headless GL backend, checked pixel by pixel
// at small sizes against solid-colour sky faces.
#include <gtest/gtest.h>

#include "engine/Text.h"
#include "render/GlRenderer.h"
#include "render/SceneRenderer.h"
#include "SceneFixtures.h"

using namespace rendertest;
using render::Eye;
using render::SceneRenderer;

namespace {

// Half of 255 is 127.5, which rounds to 128.
constexpr Rgba kHalfRed{128, 0, 0, 255};

// Runs a StereoWorld through SceneRenderer into real GL eye views. The scene is built from the
// world's engine and the renderer, so the member order matters: members are destroyed in reverse,
// the scene first and the world last.
class ScenePixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        renderer = render::GlRenderer::CreateHeadless({{64, 64}, {128, 64}, 16, 16}, error);
        // Returns before the scene is built. The test bodies are skipped too, so they can use both
        // pointers unchecked.
        if (!renderer) GTEST_SKIP() << "no headless GL here: " << error;
        auto text = render::TextRasterizer::Create({}, error);
        scene = std::make_unique<SceneRenderer>(world.engine, *renderer, std::move(text), SceneRenderer::Options{false});
    }

    // The eye view at fractions (fx, fy) of its width and height, from the top left.
    Rgba At(Eye eye, float fx, float fy) {
        // Scaling by size - 1 keeps a fraction of 1 on the last pixel instead of one past it. At
        // 64 pixels 0.5 gives 31 and 0.1 gives 6, as the cast drops the rest.
        const auto size = renderer->eyeSize();
        return PixelAt(renderer->ReadEyePixels(eye), size, static_cast<int>(fx * static_cast<float>(size.width - 1)),
                       static_cast<int>(fy * static_cast<float>(size.height - 1)));
    }
    Rgba Centre(Eye eye) { return At(eye, 0.5f, 0.5f); }

    // Rgba at half brightness, as the right sky shows its faces.
    static Rgba Half(const Rgba& c) {
        // Right only for channels of 0 or 255, as in Colors: every value other than 0 becomes 128.
        auto h = [](int v) { return v == 0 ? 0 : 128; };
        return {h(c[0]), h(c[1]), h(c[2]), 255};
    }

    StereoWorld world;
    std::unique_ptr<render::GlRenderer> renderer;
    std::unique_ptr<SceneRenderer> scene;
};

}  // namespace

TEST_F(ScenePixelTest, FrontIsAheadInBothEyesAndEachEyeSeesOnlyItsSky) {
    world.BothSkies();
    struct Case {
        const char* what;
        float yaw, pitch;
        Rgba ahead;
    };
    const Case cases[] = {
        {"ahead: front", 0, 0, Colors::kRed},         {"turned right: right", 90, 0, Colors::kGreen},
        {"turned round: back", 180, 0, Colors::kBlue}, {"turned left: left", -90, 0, Colors::kYellow},
        {"looking up: up", 0, -90, Colors::kCyan},     {"looking down: down", 0, 90, Colors::kMagenta},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Look only sets the head's angles; the picture changes with the Step after it. The skies
        // are not children of the head, so turning it brings another face into view.
        world.Look(c.yaw, c.pitch);
        world.Step();
        EXPECT_TRUE(RgbNear(Centre(Eye::Left), c.ahead, 4)) << "the left sky, at full colour";
        EXPECT_TRUE(RgbNear(Centre(Eye::Right), Half(c.ahead), 4)) << "the right sky, at half";
    }
}

TEST_F(ScenePixelTest, RightFaceIsToTheRight) {
    world.BothSkies();
    // Looking at the front's right edge: front on the left of the view, right face on its right.
    world.Look(45.0f);
    world.Step();
    // At 45 degrees the edge between the two faces runs through the middle of the view, so the
    // samples keep clear of it: columns 12 and 50 of 64.
    for (Eye eye : {Eye::Left, Eye::Right}) {
        SCOPED_TRACE(eye == Eye::Left ? "left eye" : "right eye");
        const bool full = eye == Eye::Left;
        EXPECT_TRUE(RgbNear(At(eye, 0.2f, 0.5f), full ? Colors::kRed : Half(Colors::kRed), 4));
        EXPECT_TRUE(RgbNear(At(eye, 0.8f, 0.5f), full ? Colors::kGreen : Half(Colors::kGreen), 4));
    }
}

TEST_F(ScenePixelTest, EyeViewsReachTheFrameThroughTheirLenses) {
    world.BothSkies();
    world.Step();
    const auto px = renderer->ReadPixels();
    const auto size = renderer->frameSize();
    const auto& profile = renderer->viewerProfile();
    // Finds the frame pixel under a lens centre by taking the centre as a fraction of the screen
    // and scaling it to the frame. Lens heights count from the bottom while row 0 is the top one,
    // hence the flip: halfway up a 64-row frame is row 64 - 1 - 32 = 31.
    auto lens = [&](Eye eye) {
        const auto p = render::LensCenterOnScreen(profile, eye);
        return PixelAt(px, size, static_cast<int>(p.x / profile.screen.width * static_cast<float>(size.width)),
                       size.height - 1 - static_cast<int>(p.y / profile.screen.height * static_cast<float>(size.height)));
    };
    EXPECT_TRUE(RgbNear(lens(Eye::Left), Colors::kRed, 4));
    EXPECT_TRUE(RgbNear(lens(Eye::Right), kHalfRed, 4));
}

TEST_F(ScenePixelTest, FadeOfAlphaOneIsBlackAndTheUiStaysOnTop) {
    world.BothSkies();
    float alpha = 1.0f;
    // The source runs again on each drawn frame and holds alpha by reference, so a later
    // assignment changes the fade at the next Step without adding a second source. Comparing the
    // address limits the fade to the left eye's camera.
    scene->AddOverlaySource([&](const engine::Camera& camera, Eye, std::vector<render::OverlayItem>& out) {
        if (&camera == world.left) out.push_back(render::OverlayItem::Fade({0, 0, 0, alpha}));
    });
    world.Step();
    for (float fx : {0.1f, 0.5f, 0.9f}) {
        for (float fy : {0.1f, 0.5f, 0.9f}) EXPECT_TRUE(RgbNear(At(Eye::Left, fx, fy), Colors::kBlack, 1));
    }
    EXPECT_TRUE(RgbNear(Centre(Eye::Right), kHalfRed, 4)) << "the other eye is not faded";

    alpha = 0.5f;
    world.Step();
    // Half black over full red leaves 255 * 0.5, about 128, the same value the right sky shows
    // without a fade.
    EXPECT_TRUE(RgbNear(Centre(Eye::Left), kHalfRed, 4));

    // The UI camera draws after the eye camera and its fade.
    alpha = 1.0f;
    auto& canvas = world.Canvas("Panel");
    // The image reaches half a unit to each side at distance 2, about 14 degrees, so it covers the
    // centre but not the corner sample. The UI camera clears depth only, which is why the faded
    // black remains around it.
    world.Graphic<engine::Image>(canvas, "White");
    world.Step();
    EXPECT_TRUE(RgbNear(Centre(Eye::Left), Colors::kWhite, 2));
    EXPECT_TRUE(RgbNear(At(Eye::Left, 0.1f, 0.1f), Colors::kBlack, 1));
}

TEST_F(ScenePixelTest, UiQuadWithGroupAlphaHalfBlendsHalf) {
    world.BothSkies();
    auto& canvas = world.Canvas("Panel");
    // Each channel becomes 255 * 0.5 plus half of what lies below. Over red that is 255, 128, 128;
    // over half red the first channel is 127.5 + 64, about 192.
    canvas.AddComponent<engine::CanvasGroup>().SetAlpha(0.5f);
    world.Graphic<engine::Image>(canvas, "White");
    world.Step();
    EXPECT_TRUE(RgbNear(Centre(Eye::Left), {255, 128, 128, 255}, 3)) << "half white over red";
    EXPECT_TRUE(RgbNear(Centre(Eye::Right), {192, 128, 128, 255}, 3)) << "half white over half red";
    EXPECT_TRUE(RgbNear(At(Eye::Left, 0.1f, 0.1f), Colors::kRed, 4)) << "outside the quad";
}

TEST_F(ScenePixelTest, TextIsDrawnInItsColour) {
    auto& canvas = world.Canvas("Panel");
    // One canvas unit becomes a centimetre, so the 200 by 100 label measures 2 by 1 in the world,
    // at distance 2.
    canvas.transform().SetLocalScale(engine::Vector3(0.01f));
    auto& text = world.Graphic<engine::Text>(canvas, "Label", {200.0f, 100.0f});
    // Full blocks leave no holes inside a glyph, and with an odd number of them the middle one
    // lies over the centre pixel. No sky is added, so what the text leaves free is plain
    // background.
    text.SetText("\u2588\u2588\u2588");
    text.SetFontSize(50);
    text.SetAlignment(engine::TextAnchor::MiddleCenter);
    text.color = engine::Color{0, 0, 1, 1};
    world.Step();
    EXPECT_TRUE(RgbNear(Centre(Eye::Left), Colors::kBlue, 8));
    EXPECT_TRUE(RgbNear(Centre(Eye::Right), Colors::kBlue, 8));
    EXPECT_TRUE(RgbNear(At(Eye::Left, 0.5f, 0.1f), Colors::kBlack, 1)) << "above the line";
}
