#pragma once
// A framebuffer object with an RGBA8 colour texture and a depth buffer: an
// eye's view, or the final frame when there is no window.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/GlObjects.h"
#include "render/RenderTypes.h"

namespace render {

class GlRenderTarget {
public:
    // Needs a current context; nothing and a reason when the framebuffer is incomplete.
    static std::unique_ptr<GlRenderTarget> Create(FrameSize size, std::string& error);

    FrameSize size() const { return size_; }
    GLuint framebuffer() const { return framebuffer_.id(); }
    GLuint colorTexture() const { return color_.id(); }

private:
    GlRenderTarget() = default;
    FrameSize size_;
    GlTexture color_;
    GlRenderbuffer depth_;
    GlFramebuffer framebuffer_;
};

// RGBA rows, top to bottom, of a framebuffer's lower-left w x h pixels.
std::vector<std::uint8_t> ReadFramebufferPixels(GLuint framebuffer, FrameSize size);

}  // namespace render
