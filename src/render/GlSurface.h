#pragma once
// A GL ES context the renderer draws with, and the framebuffer it may own:
// a window has one to present; a headless context has none, so the renderer
// draws the final frame into a framebuffer object of its own.
#include "render/RenderTypes.h"

namespace render {

class GlSurface {
public:
    virtual ~GlSurface() = default;
    virtual bool MakeCurrent() = 0;
    // True when framebuffer 0 is a real, visible surface.
    virtual bool HasFramebuffer() const = 0;
    // The size of framebuffer 0 in pixels; nothing for a headless context.
    virtual FrameSize DrawableSize() const = 0;
    virtual void Swap() = 0;
};

}  // namespace render
