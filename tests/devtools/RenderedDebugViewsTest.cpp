// The debug views as the renderer draws them: through the null renderer's
// draw list, and as pixels on the headless GL backend.
#include <gtest/gtest.h>

#include "devtools/DebugLines.h"
#include "devtools/FrustumViewer.h"
#include "devtools/LineRendererMesh.h"
#include "render/GlRenderer.h"
#include "render/NullRenderer.h"
#include "render/SceneFixtures.h"
#include "render/SceneRenderer.h"

using namespace rendertest;
using render::Eye;

namespace {

std::unique_ptr<render::TextRasterizer> Fonts() {
    std::string error;
    return render::TextRasterizer::Create({}, error);
}

// The items of one eye's last pass whose mesh has that name.
std::vector<render::DrawItem> Drawn(const render::NullRenderer& renderer, Eye eye, const std::string& mesh) {
    std::vector<render::DrawItem> out;
    for (const auto& pass : renderer.lastFrame()) {
        if (pass.eye != eye) continue;
        for (const auto& item : pass.drawn) {
            if (item.mesh && item.mesh->name == mesh) out.push_back(item);
        }
    }
    return out;
}

TEST(RenderedDebugViewsTest, DebugLinesAndLineObjectsReachTheDrawList) {
    StereoWorld world;
    world.BothSkies();
    render::NullRenderer renderer{{200, 100}};
    render::SceneRenderer scene{world.engine, renderer, Fonts(), render::SceneRenderer::Options{false}};
    devtools::DebugLines::DrawLine(world.engine, {-1, 1.4f, 3}, {1, 1.4f, 3}, {1, 0, 0, 1}, 1.0f);
    devtools::DebugLines::DrawLine(world.engine, {0, 0.4f, 3}, {0, 2.4f, 3}, {0, 0, 1, 1}, 1.0f);
    auto& camera = world.engine.CreateObject("Probe").AddComponent<engine::Camera>();
    camera.cullingMask = 0;
    camera.transform().SetPosition({0, 1.4f, 2});
    auto& viewer = world.engine.CreateObject("Frustum").AddComponent<devtools::FrustumViewer>();
    world.Step();
    viewer.drawRuntime = true;
    viewer.DrawFrustum(camera);
    world.Step();

    for (Eye eye : {Eye::Left, Eye::Right}) {
        const auto lines = Drawn(renderer, eye, "DebugLines");
        ASSERT_EQ(lines.size(), 2u) << "one draw per colour";
        EXPECT_EQ(lines[0].material->shaderName(), "Unlit/Color");
        EXPECT_EQ(lines[0].material->color(), (engine::Color{1, 0, 0, 1}));
        EXPECT_EQ(lines[1].material->color(), (engine::Color{0, 0, 1, 1}));
        const auto frustum = Drawn(renderer, eye, "Line");
        EXPECT_EQ(frustum.size(), 12u) << "the frustum's twelve edges";
        for (const auto& item : frustum) EXPECT_EQ(item.material->color(), (engine::Color{0, 1, 0, 1}));
    }
    world.Step(1.1);
    world.Step();
    EXPECT_TRUE(Drawn(renderer, Eye::Left, "DebugLines").empty()) << "gone after their second";
}

TEST(RenderedDebugViewsTest, LinesShowOverTheSkyOnScreen) {
    StereoWorld world;
    std::string error;
    auto renderer = render::GlRenderer::CreateHeadless({{64, 64}, {128, 64}, 16, 16}, error);
    if (!renderer) GTEST_SKIP() << "no headless GL here: " << error;
    render::SceneRenderer scene{world.engine, *renderer, Fonts(), render::SceneRenderer::Options{false}};
    world.BothSkies();
    // A thick green line across the view and a thin blue debug line down it, 3 m ahead.
    auto& line = world.engine.CreateObject("Line").AddComponent<devtools::LineRendererMesh>();
    line.startColor = line.endColor = {0, 1, 0, 1};
    line.startWidth = line.endWidth = 0.5f;
    line.SetPosition(0, {-3, 1.4f, 3});
    line.SetPosition(1, {3, 1.4f, 3});
    devtools::DebugLines::DrawLine(world.engine, {0.15f, 0.4f, 0.5f}, {0.15f, 2.4f, 0.5f}, {0, 0, 1, 1}, 10.0f);
    world.Step();
    world.Step();
    auto at = [&](Eye eye, float fx, float fy) {
        const auto size = renderer->eyeSize();
        return PixelAt(renderer->ReadEyePixels(eye), size, static_cast<int>(fx * static_cast<float>(size.width - 1)),
                       static_cast<int>(fy * static_cast<float>(size.height - 1)));
    };
    for (Eye eye : {Eye::Left, Eye::Right}) {
        SCOPED_TRACE(eye == Eye::Left ? "left eye" : "right eye");
        EXPECT_TRUE(RgbNear(at(eye, 0.3f, 0.5f), Colors::kGreen, 4)) << "the line";
        const Rgba sky = eye == Eye::Left ? Colors::kRed : Rgba{128, 0, 0, 255};
        EXPECT_TRUE(RgbNear(at(eye, 0.3f, 0.15f), sky, 4)) << "the front face above it";
    }
    // The debug line, close by on the right, runs the height of the view.
    const auto size = renderer->eyeSize();
    const auto pixels = renderer->ReadEyePixels(Eye::Left);
    int blueLeft = 0, blueRight = 0;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const Rgba p = PixelAt(pixels, size, x, y);
            if (p[2] > 200 && p[0] < 60 && p[1] < 60) (x < size.width / 2 ? blueLeft : blueRight) += 1;
        }
    }
    EXPECT_GE(blueRight, size.height / 2);
    EXPECT_EQ(blueLeft, 0);
}

}  // namespace
