/*
 * Creates an OpenGL ES 3 context that has no surface, and manages when it is current. Create goes
 * through display, initialisation, API binding, optional config and context in that order, since
 * each step needs the ones before it, and stops at the first failure with a reason. The object it
 * returns is already current on the calling thread, and its destructor destroys the context but
 * not the display.
 */
#include "render/EglHeadlessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

namespace render {

namespace {

bool HasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const std::size_t len = std::strlen(name);
    // A hit counts only as a whole word in the space-separated list. A search for EGL_KHR_image
    // passes over EGL_KHR_image_base and goes on behind the partial match.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += len) {
        bool startOk = p == list || p[-1] == ' ';
        bool endOk = p[len] == '\0' || p[len] == ' ';
        if (startOk && endOk) return true;
    }
    return false;
}

std::string EglErrorText(const char* what) {
    char buf[96];
    // eglGetError also resets the stored error, so this must run right after the failing call,
    // before any other EGL call.
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04X)", what, static_cast<unsigned>(eglGetError()));
    return buf;
}

}  // namespace

std::unique_ptr<EglHeadlessContext> EglHeadlessContext::Create(std::string& error) {
    // Client extensions are queried without a display. An EGL that does not support this returns
    // null, which HasExtension treats as an empty list.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        error = "EGL: the surfaceless platform is not available";
        return nullptr;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        error = "EGL: eglGetPlatformDisplayEXT is not available";
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        error = EglErrorText("EGL: eglGetPlatformDisplayEXT");
        return nullptr;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
        error = EglErrorText("EGL: eglInitialize");
        return nullptr;
    }
    // The bound API is per-thread state and decides which kind of context eglCreateContext makes.
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
        error = EglErrorText("EGL: eglBindAPI(OpenGL ES)");
        return nullptr;
    }
    // With the no-config extension a context needs no configuration, so one is chosen only when
    // that extension is absent.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context")) {
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
        EGLint count = 0;
        // eglChooseConfig can succeed with no match, hence the check of the count.
        if (eglChooseConfig(display, configAttribs, &config, 1, &count) != EGL_TRUE || count < 1) {
            error = "EGL: no GL ES 3 configuration";
            return nullptr;
        }
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        error = EglErrorText("EGL: creating a GL ES 3 context");
        return nullptr;
    }
    // The display stays initialised for the process: other contexts may live on it.
    std::unique_ptr<EglHeadlessContext> out(new EglHeadlessContext(display, context));
    if (!out->MakeCurrent()) {
        // The error is read before the return destroys the new object, whose destructor makes EGL
        // calls of its own.
        error = EglErrorText("EGL: eglMakeCurrent");
        return nullptr;
    }
    return out;
}

EglHeadlessContext::~EglHeadlessContext() {
    // A context that is still current is only marked for deletion by eglDestroyContext, so it is
    // released from this thread first.
    if (eglGetCurrentContext() == context_) {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(display_, context_);
}

bool EglHeadlessContext::MakeCurrent() {
    if (eglGetCurrentContext() == context_) return true;
    // With no surfaces there is no default framebuffer, so callers must bind a framebuffer object
    // before drawing.
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

}  // namespace render
