/*
 * Creates framebuffers that can be drawn into and then sampled as a texture, and reads a
 * framebuffer's pixels back to memory. Create makes the colour texture and depth buffer first,
 * attaches them, and hands the target out only if GL reports it complete. Both functions leave the
 * framebuffer binding they used at 0, so callers must bind their own again.
 */
#include "render/GlRenderTarget.h"

#include <algorithm>
#include <cstdio>

namespace render {

std::unique_ptr<GlRenderTarget> GlRenderTarget::Create(FrameSize size, std::string& error) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // Checked before anything is allocated. If the query writes nothing, maxSize stays 0 and every
    // size is refused.
    if (size.width < 1 || size.height < 1 || size.width > maxSize || size.height > maxSize) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "render target size %dx%d is out of range", size.width, size.height);
        error = buf;
        return nullptr;
    }
    std::unique_ptr<GlRenderTarget> t(new GlRenderTarget());
    t->size_ = size;
    t->color_ = GlTexture::Create();
    glBindTexture(GL_TEXTURE_2D, t->color_.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has a single level, and GL's default minifying filter wants mipmaps; without
    // this the texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    t->depth_ = GlRenderbuffer::Create();
    glBindRenderbuffer(GL_RENDERBUFFER, t->depth_.id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.width, size.height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    t->framebuffer_ = GlFramebuffer::Create();
    glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer_.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->color_.id(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t->depth_.id());
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // On failure the unique_ptr deletes the framebuffer, depth buffer and texture made so far.
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "framebuffer incomplete (0x%04X)", status);
        error = buf;
        return nullptr;
    }
    return t;
}

// Framebuffer 0 is the surface's own. A size below 1 in either direction gives an empty vector.
std::vector<std::uint8_t> ReadFramebufferPixels(GLuint framebuffer, FrameSize size) {
    if (size.width < 1 || size.height < 1) return {};
    const auto rowBytes = static_cast<std::size_t>(size.width) * 4;
    std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(size.height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's rows run bottom to top.
    std::vector<std::uint8_t> topDown(bottomUp.size());
    // With a height of 3, row 0 goes to row 2, row 1 stays, and row 2 goes to row 0.
    for (int y = 0; y < size.height; ++y) {
        auto src = bottomUp.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(y));
        auto dst = topDown.begin() +
                   static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(size.height - 1 - y));
        std::copy(src, src + static_cast<std::ptrdiff_t>(rowBytes), dst);
    }
    return topDown;
}

}  // namespace render
