#pragma once
// Draws the engine's scene each frame, from the engine's Render phase: the
// enabled cameras in depth order, each into the eyes its stereo eye names
// (EyeCameras.h), with the mesh renderers and world-space canvases its
// culling mask lets through and, after each camera in each eye, the overlays
// the overlay sources give for it (the eye fade hangs there); then each
// camera's post-render hooks. An eye no camera drew this frame is cleared to
// black. Both eyes are then composited through the lenses; presenting is
// left to the main loop, so it can read the frame back before the swap.
//
// A frame whose draw filter says no is not drawn: the eyes and the final
// frame keep what was drawn last, nothing is uploaded, and only what the
// rest of the frame relies on still happens (the viewer profile, each
// camera's pixel size and post-render hooks, releasing the GL objects of
// dead textures and meshes).
//
// Blended items draw by sorting order and, within one order, farthest first;
// a canvas's graphics keep their hierarchy order. The viewer profile follows
// the stereo kit's device whenever that device reports a new one. Every
// camera's pixel size is set to the eye view's, for the rays cast through it.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/MeshRenderer.h"
#include "render/CanvasDrawList.h"
#include "render/DrawItem.h"
#include "render/Renderer.h"
#include "render/TextRasterizer.h"

namespace platform {
class StereoDevice;
}

namespace render {

class SceneRenderer {
public:
    // Adds the overlays to draw into `eye` after `camera` has drawn there.
    using OverlaySource = std::function<void(const engine::Camera& camera, Eye eye, std::vector<OverlayItem>& out)>;

    struct Options {
        // Follow the viewer profile of the stereo kit's device.
        bool followStereoKit = true;
    };

    // Registers the Render phase hook; both references must outlive this.
    // Without a rasterizer texts are not drawn.
    SceneRenderer(engine::Engine& engine, Renderer& renderer, std::unique_ptr<TextRasterizer> text);
    SceneRenderer(engine::Engine& engine, Renderer& renderer, std::unique_ptr<TextRasterizer> text,
                  const Options& options);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    void AddOverlaySource(OverlaySource source) { overlaySources_.push_back(std::move(source)); }
    // Asked once per frame, from the Render phase; every frame is drawn without one.
    void SetDrawFilter(std::function<bool()> filter) { drawFilter_ = std::move(filter); }
    // True when the last Render phase drew.
    bool drewLastFrame() const { return drewLastFrame_; }

    // One frame's eye passes and the composite (what the Render hook runs),
    // or, when the draw filter says no, what such a frame does besides drawing.
    void RenderFrame();
    void Present() { renderer_.Present(); }

    Renderer& renderer() { return renderer_; }
    const CanvasDrawList& canvases() const { return canvasList_; }
    // The eye view's size in pixels: each eye's half of the final frame.
    FrameSize EyeViewSize() const;

private:
    // A renderer or a canvas: its items, and how far it is for the blended order.
    struct Unit {
        std::size_t first;
        std::size_t count;
        float distance;
    };

    void FollowStereoKit();
    void DrawFrame();
    void SkipFrame();
    void CollectItems(const engine::Camera& camera, std::uint64_t frame);
    void AddUnit(std::size_t first, float distance);

    engine::Engine& engine_;
    Renderer& renderer_;
    Options options_;
    engine::PhaseHookToken hook_ = 0;
    const platform::StereoDevice* followedDevice_ = nullptr;
    CanvasDrawList canvasList_;
    std::vector<OverlaySource> overlaySources_;
    std::function<bool()> drawFilter_;
    bool drewLastFrame_ = false;
    // Kept between frames so a steady scene allocates nothing.
    std::vector<engine::Camera*> cameras_;
    std::vector<engine::MeshRenderer*> renderers_;
    std::vector<engine::Canvas*> canvases_;
    std::vector<DrawItem> gathered_;
    std::vector<Unit> units_;
    std::vector<DrawItem> items_;
    std::vector<OverlayItem> overlays_;
};

}  // namespace render
