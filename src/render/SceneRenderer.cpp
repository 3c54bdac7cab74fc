/*
 * Each Render phase calls RenderFrame, which updates the viewer profile and then lets the draw
 * filter choose between DrawFrame and SkipFrame. DrawFrame walks the cameras in depth order and
 * gathers a camera's items once, so its eyes share one list. Gathering appends mesh items and then
 * canvas items, marks the run of each source as a unit, sorts the units by distance and moves
 * their items into the final list. These lists are members reused from camera to camera, so their
 * contents hold only until the next camera is collected.
 */
#include "render/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/MeshFilter.h"
#include "engine/RenderScene.h"
#include "engine/Transform.h"
#include "platform/StereoKit.h"
#include "render/EyeCameras.h"

namespace render {

SceneRenderer::SceneRenderer(engine::Engine& engine, Renderer& renderer, std::unique_ptr<TextRasterizer> text)
    : SceneRenderer(engine, renderer, std::move(text), Options{}) {}

SceneRenderer::SceneRenderer(engine::Engine& engine, Renderer& renderer, std::unique_ptr<TextRasterizer> text,
                             const Options& options)
    : engine_(engine), renderer_(renderer), options_(options), canvasList_(std::move(text)) {
    // The callback captures this, so the object must stay at one address until the destructor
    // removes the hook.
    hook_ = engine_.AddPhaseHook(engine::FramePhase::Render, [this] { RenderFrame(); });
}

SceneRenderer::~SceneRenderer() { engine_.RemovePhaseHook(hook_); }

FrameSize SceneRenderer::EyeViewSize() const {
    const FrameSize frame = renderer_.frameSize();
    // The floor of 1 keeps the aspect division in DrawFrame away from zero: a 1281 x 720 frame
    // gives 640 x 720, and a 0 x 0 frame gives 1 x 1.
    return {std::max(1, frame.width / 2), std::max(1, frame.height)};
}

void SceneRenderer::FollowStereoKit() {
    if (!options_.followStereoKit) return;
    platform::StereoKit& kit = platform::StereoKit::Instance();
    if (!kit.hasDevice()) return;
    platform::StereoDevice* device = kit.Device();
    // A different device counts as a change even when its flag is down. The flag is cleared only
    // after the profile has been handed to the renderer.
    if (device == followedDevice_ && !device->profileChanged()) return;
    renderer_.SetViewerProfile(device->Profile());
    device->ClearProfileChanged();
    followedDevice_ = device;
}

void SceneRenderer::AddUnit(std::size_t first, float distance) {
    // Call this after appending to gathered_, with the size it had before. Going from 5 items to 8
    // makes a unit with first 5 and count 3; a source that appended nothing makes no unit.
    if (gathered_.size() > first) units_.push_back({first, gathered_.size() - first, distance});
}

void SceneRenderer::CollectItems(const engine::Camera& camera, std::uint64_t frame) {
    gathered_.clear();
    units_.clear();
    items_.clear();
    const engine::Vector3 eye = camera.transform().position();

    engine::RenderScene::RenderersVisibleTo(camera, renderers_);
    for (engine::MeshRenderer* r : renderers_) {
        const engine::MeshPtr& mesh = r->meshFilter()->sharedMesh;
        const std::size_t first = gathered_.size();
        const engine::Matrix4 model = r->transform().localToWorldMatrix();
        for (int i = 0; i < mesh->subMeshCount(); ++i) {
            engine::MaterialPtr material = r->MaterialFor(i);
            // A submesh without a material is left out, while the others keep their own index in
            // item.subMesh.
            if (!material) continue;
            DrawItem item;
            item.mesh = mesh;
            item.subMesh = i;
            item.material = std::move(material);
            item.model = model;
            item.layer = r->gameObject().layer();
            item.sortingOrder = r->sortingOrder;
            gathered_.push_back(std::move(item));
        }
        // The distance is measured to the centre of the mesh bounds, not to the object's origin,
        // which may lie far from the geometry. The w of 1 makes the model's translation apply.
        const engine::Vector3 centre(model * engine::Vector4(mesh->bounds().center, 1.0f));
        AddUnit(first, glm::distance(centre, eye));
    }

    engine::Canvas::CanvasesInSortingOrder(engine_, canvases_);
    for (engine::Canvas* canvas : canvases_) {
        if (!camera.SeesLayer(canvas->gameObject().layer())) continue;
        const std::size_t first = gathered_.size();
        canvasList_.Append(*canvas, frame, gathered_);
        AddUnit(first, glm::distance(canvas->transform().position(), eye));
    }

    // Farthest first; the renderer's stable sort by queue and sorting order keeps it.
    std::stable_sort(units_.begin(), units_.end(), [](const Unit& a, const Unit& b) {
        // NaN counts as distance 0 and so sorts last, as nearest. Comparing NaN directly would
        // break the strict ordering that stable_sort requires.
        const float da = std::isnan(a.distance) ? 0.0f : a.distance;
        const float db = std::isnan(b.distance) ? 0.0f : b.distance;
        return da > db;
    });
    for (const Unit& u : units_) {
        // Units move whole, so submeshes and canvas graphics keep their inner order. The
        // moved-from items stay in gathered_ until the next call clears it.
        for (std::size_t i = 0; i < u.count; ++i) items_.push_back(std::move(gathered_[u.first + i]));
    }
}

void SceneRenderer::RenderFrame() {
    FollowStereoKit();
    drewLastFrame_ = !drawFilter_ || drawFilter_();
    if (drewLastFrame_) DrawFrame();
    else SkipFrame();
}

void SceneRenderer::SkipFrame() {
    const FrameSize view = EyeViewSize();
    engine::RenderScene::CamerasInDepthOrder(engine_, cameras_);
    for (engine::Camera* camera : cameras_) {
        // The size is set before the hooks run, in the same order as in a drawn frame.
        camera->SetPixelSize(view.width, view.height);
        camera->RunPostRenderHooks();
    }
    renderer_.ReleaseUnused();
}

void SceneRenderer::DrawFrame() {
    const std::uint64_t frame = engine_.frameTime().frameCount;
    const ViewerProfile& profile = renderer_.viewerProfile();
    const FrameSize view = EyeViewSize();
    const float aspect = static_cast<float>(view.width) / static_cast<float>(view.height);
    std::array<bool, 2> drawn{false, false};

    engine::RenderScene::CamerasInDepthOrder(engine_, cameras_);
    for (engine::Camera* camera : cameras_) {
        camera->SetPixelSize(view.width, view.height);
        const bool draws = DrawsAnything(*camera);
        // Must come before the eye loop, which reads items_. When the camera draws nothing the
        // list may still hold an earlier camera's items, so an empty span is passed instead.
        if (draws) CollectItems(*camera, frame);
        for (Eye eye : EyesOf(camera->stereoEye)) {
            overlays_.clear();
            for (const auto& source : overlaySources_) source(*camera, eye, overlays_);
            // Overlays alone are enough for a pass. With neither items nor overlays the eye is not
            // marked as drawn, so the loop below may still blank it.
            if (!draws && overlays_.empty()) continue;
            const RenderCamera eyeCamera = EyeRenderCamera(*camera, eye, profile, aspect);
            renderer_.RenderEye(eye, eyeCamera, draws ? std::span<const DrawItem>(items_) : std::span<const DrawItem>(),
                                overlays_);
            drawn[static_cast<std::size_t>(EyeIndex(eye))] = true;
        }
        camera->RunPostRenderHooks();
    }
    // This has to run before the composite, or an eye without a pass would show its previous
    // picture.
    for (Eye eye : {Eye::Left, Eye::Right}) {
        if (drawn[static_cast<std::size_t>(EyeIndex(eye))]) continue;
        RenderCamera blank;
        blank.cullingMask = 0;
        renderer_.RenderEye(eye, blank, {});
    }
    renderer_.Composite();
    // Takes the same frame number that CollectItems passed to Append.
    canvasList_.EndFrame(frame);
}

}  // namespace render
