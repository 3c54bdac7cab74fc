// The engine's scene drawn each frame through the scene renderer: two eye
// cameras, a UI camera drawn into both eyes, two sky spheres and 20 UI images
// with texts on world-space canvases, at 1920 x 1080 with 1024 x 1024 eyes.
// On headless GL (informational: llvmpipe measures the CPU rasteriser), and
// on the null renderer, which leaves what the scene walk itself costs.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Layers.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "render/GlRenderer.h"
#include "render/NullRenderer.h"
#include "render/SceneRenderer.h"
#include "viewer/SkyMeshGeometry.h"

#include "CheckedReporter.h"

namespace {

using engine::Layers::MaskOf;

// The cameras hang under the head, while the skies and canvases stand free in the world, so
// turning the head sweeps the view across them. Frame does not call a renderer: each benchmark
// ties a SceneRenderer to this engine, and the drawing happens as the engine steps.
struct Scene {
    engine::ManualClock clock;
    engine::Engine engine{clock};
    engine::SceneObject* head = nullptr;

    Scene() {
        head = &engine.CreateObject("Head");
        head->transform().SetPosition({0.0f, 1.4f, 0.0f});
        // The eye cameras leave out the UI layer, which only the UI camera draws, and each also
        // leaves out the other eye's sky. The offsets of -0.03 and 0.03 put the eyes 0.06 apart.
        const std::uint32_t world = engine::Layers::Everything & ~MaskOf(engine::Layers::UI);
        Camera("LeftEye", engine::CameraEye::Left, world & ~MaskOf(engine::Layers::RSky), 0.0f, -0.03f);
        Camera("RightEye", engine::CameraEye::Right, world & ~MaskOf(engine::Layers::LSky), 0.0f, 0.03f);
        auto& ui = Camera("UICamera", engine::CameraEye::Center, MaskOf(engine::Layers::UI), 1.0f, 0.0f);
        // Clearing only depth keeps the picture the eyes have drawn and stops the world's depth
        // from hiding the UI.
        ui.clearFlags = engine::CameraClearFlags::Depth;
        // The skies copy the head's position, so they are built after it is set. The seeds 0 and 6
        // number the twelve faces without overlap.
        Sky(engine::Layers::LSky, 0);
        Sky(engine::Layers::RSky, 6);
        for (int i = 0; i < 20; ++i) Panel(i);
    }

    engine::Camera& Camera(const char* name, engine::CameraEye eye, std::uint32_t mask, float depth, float x) {
        auto& o = engine.CreateObject(name, head);
        o.transform().SetLocalPosition({x, 0.0f, 0.0f});
        auto& c = o.AddComponent<engine::Camera>();
        c.stereoEye = eye;
        c.cullingMask = mask;
        c.depth = depth;
        return c;
    }

    void Sky(int layer, int seed) {
        auto& o = engine.CreateObject("Sky");
        o.SetLayer(layer);
        // Copied once rather than parented: the head only turns, so the sphere stays centred on it
        // without turning along.
        o.transform().SetPosition(head->transform().position());
        o.transform().SetLocalScale(engine::Vector3(950.0f));
        o.AddComponent<engine::MeshFilter>(viewer::SkyMeshGeometry::BuildSixFace(viewer::SkyShape::Sphere, 32));
        auto& r = o.AddComponent<engine::MeshRenderer>();
        // One material per face, pushed in face order to go with the six parts of the mesh.
        for (int face = 0; face < 6; ++face) {
            auto m = std::make_shared<engine::Material>("Skybox/UndistortSkyMesh");
            // The product wraps at 256: seed 6, face 5 gives 440 - 256 = 184. The twelve values
            // all differ, so no two faces share a colour.
            const auto v = static_cast<std::uint8_t>(40 * (seed + face) % 256);
            m->SetMainTexture(engine::Texture::Solid(1536, 1536, v, static_cast<std::uint8_t>(255 - v), 128));
            m->SetFloat("_Rotation", 180.0f);
            r.sharedMaterials.push_back(m);
        }
    }

    void Panel(int i) {
        auto& canvas = engine.CreateObject("Canvas" + std::to_string(i));
        canvas.SetLayer(engine::Layers::UI);
        // Panels fan out from -60 degrees at i = 0 to 54 at i = 19, and i % 4 sets one of four
        // heights.
        const float angle = static_cast<float>(i - 10) * 6.0f;
        canvas.transform().SetPosition(
            {3.0f * std::sin(angle * engine::Mathf::Deg2Rad), 1.1f + 0.3f * static_cast<float>(i % 4), 3.0f});
        canvas.transform().SetRotation(engine::Quat::Euler(0.0f, angle, 0.0f));
        // Scales canvas units to world units: 256 x 64 becomes 1.024 x 0.256, lower than the 0.3
        // between rows, so rows do not overlap.
        canvas.transform().SetLocalScale(engine::Vector3(0.004f));
        canvas.AddComponent<engine::RectTransform>().sizeDelta = {256.0f, 64.0f};
        canvas.AddComponent<engine::Canvas>().sortingOrder = i;
        canvas.AddComponent<engine::CanvasGroup>().SetAlpha(0.8f);
        auto& image = engine.CreateObject("Image", &canvas);
        image.SetLayer(engine::Layers::UI);
        image.AddComponent<engine::RectTransform>().sizeDelta = {256.0f, 64.0f};
        image.AddComponent<engine::Image>().color = engine::Color{0.1f, 0.1f, 0.2f, 0.7f};
        auto& label = engine.CreateObject("Label", &canvas);
        label.SetLayer(engine::Layers::UI);
        label.AddComponent<engine::RectTransform>().sizeDelta = {256.0f, 64.0f};
        auto& text = label.AddComponent<engine::Text>();
        // The number makes each of the twenty strings different, and the bold tag gives every
        // label two styles to lay out.
        text.SetText("<b>Experience</b> " + std::to_string(i));
        text.SetFontSize(24);
        text.SetAlignment(engine::TextAnchor::MiddleCenter);
    }

    // One frame, the head turning a little.
    void Frame(float yaw) {
        // The head turns before the step, so the frame drawn in that step already uses the new
        // direction.
        head->transform().SetLocalEulerAngles({0.0f, yaw, 0.0f});
        clock.Advance(1.0 / 60.0);
        engine.Step();
    }
};

// Returns a new rasteriser each time, because the SceneRenderer that receives it takes ownership.
std::unique_ptr<render::TextRasterizer> Fonts() {
    std::string error;
    return render::TextRasterizer::Create({}, error);
}

void BM_SceneFrameOnGl(benchmark::State& state) {
    std::string error;
    auto renderer = render::GlRenderer::CreateHeadless({{1024, 1024}, {1920, 1080}, 40, 40}, error);
    if (!renderer) {
        benchsupport::Unavailable(state, "no headless GL: " + error);
        return;
    }
    Scene scene;
    // Declared after the scene and the renderer it refers to, so it is destroyed before them. It
    // is not named again but has to live through the loop for the frames to be drawn.
    render::SceneRenderer drawer(scene.engine, *renderer, Fonts(), render::SceneRenderer::Options{false});
    scene.Frame(0.0f);  // uploads
    // Waits for the untimed first frame, so its uploads are not charged to the first measured one.
    glFinish();
    float yaw = 0.0f;
    for (auto _ : state) {
        // Half a degree per frame, so a full turn takes 720 frames.
        scene.Frame(yaw += 0.5f);
        glFinish();
    }
}
BENCHMARK(BM_SceneFrameOnGl)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SceneWalkOnNullRenderer(benchmark::State& state) {
    // Has the same 1920 x 1080 target as the GL run but needs no GL context, so there is no
    // availability check and no glFinish.
    render::NullRenderer renderer{{1920, 1080}};
    Scene scene;
    render::SceneRenderer drawer(scene.engine, renderer, Fonts(), render::SceneRenderer::Options{false});
    // An untimed first frame keeps one-time setup out of the measured walk.
    scene.Frame(0.0f);
    float yaw = 0.0f;
    for (auto _ : state) scene.Frame(yaw += 0.5f);
}
BENCHMARK(BM_SceneWalkOnNullRenderer)->Unit(benchmark::kMicrosecond);

}  // namespace
