#pragma once
// The draw-list interface both backends serve. A frame is: each eye drawn
// into its own view, then both views composited side by side through the
// lenses into the final frame, which a window then presents.
#include <cstdint>
#include <span>
#include <vector>

#include "render/DrawItem.h"
#include "render/RenderCamera.h"
#include "render/RenderTypes.h"
#include "platform/ViewerProfile.h"

namespace render {

class Renderer {
public:
    virtual ~Renderer() = default;

    // The items the camera sees (see VisibleInDrawOrder), then the overlays on top.
    virtual void RenderEye(Eye eye, const RenderCamera& camera, std::span<const DrawItem> items,
                           std::span<const OverlayItem> overlays = {}) = 0;
    // Both eye views through their distortion meshes into the final frame.
    virtual void Composite() = 0;
    // Shows the final frame where there is a window; nothing headless.
    virtual void Present() = 0;
    // The final frame as RGBA rows, top to bottom.
    virtual std::vector<std::uint8_t> ReadPixels() = 0;
    virtual FrameSize frameSize() const = 0;
    // Frees what belongs to textures and meshes that died, on a frame that is not drawn.
    virtual void ReleaseUnused() {}

    // The eye frusta (EyeFrustum) and the distortion meshes follow the profile.
    virtual void SetViewerProfile(const ViewerProfile& profile) = 0;
    virtual const ViewerProfile& viewerProfile() const = 0;
};

}  // namespace render
