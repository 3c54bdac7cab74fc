#pragma once
// A renderer without GL for logic tests: it keeps what each eye was asked to
// draw and what its camera would actually draw, in order.
#include <vector>

#include "render/Renderer.h"

namespace render {

class NullRenderer final : public Renderer {
public:
    struct EyePass {
        Eye eye = Eye::Left;
        RenderCamera camera;
        std::vector<DrawItem> items;
        // The items the camera sees, in drawing order.
        std::vector<DrawItem> drawn;
        std::vector<OverlayItem> overlays;
    };

    explicit NullRenderer(FrameSize frameSize = {1920, 1080}) : frameSize_(frameSize) {}

    void RenderEye(Eye eye, const RenderCamera& camera, std::span<const DrawItem> items,
                   std::span<const OverlayItem> overlays = {}) override;
    void Composite() override;
    void Present() override { ++presentCount_; }
    // Opaque black.
    std::vector<std::uint8_t> ReadPixels() override;
    FrameSize frameSize() const override { return frameSize_; }
    void SetViewerProfile(const ViewerProfile& profile) override { profile_ = profile; }
    const ViewerProfile& viewerProfile() const override { return profile_; }

    // Passes since the last composite, and those of the last composited frame.
    const std::vector<EyePass>& pendingPasses() const { return pending_; }
    const std::vector<EyePass>& lastFrame() const { return lastFrame_; }
    // The last composited frame's pass of that eye, if there was one.
    const EyePass* LastPass(Eye eye) const;
    int compositeCount() const { return compositeCount_; }
    int presentCount() const { return presentCount_; }

private:
    FrameSize frameSize_;
    ViewerProfile profile_;
    std::vector<EyePass> pending_;
    std::vector<EyePass> lastFrame_;
    int compositeCount_ = 0;
    int presentCount_ = 0;
};

}  // namespace render
