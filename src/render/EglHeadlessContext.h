#pragma once
// A GL ES 3 context on Mesa's surfaceless EGL platform: no window, no display
// server; everything is drawn into framebuffer objects.
#include <memory>
#include <string>

#include "render/GlSurface.h"

namespace render {

class EglHeadlessContext final : public GlSurface {
public:
    // Nothing and a reason in `error` when EGL or a GL ES 3 context is not available.
    static std::unique_ptr<EglHeadlessContext> Create(std::string& error);
    ~EglHeadlessContext() override;
    EglHeadlessContext(const EglHeadlessContext&) = delete;
    EglHeadlessContext& operator=(const EglHeadlessContext&) = delete;

    bool MakeCurrent() override;
    bool HasFramebuffer() const override { return false; }
    FrameSize DrawableSize() const override { return {}; }
    void Swap() override {}

private:
    EglHeadlessContext(void* display, void* context) : display_(display), context_(context) {}
    // EGLDisplay and EGLContext, kept opaque so EGL's headers stay out of users.
    void* display_;
    void* context_;
};

}  // namespace render
