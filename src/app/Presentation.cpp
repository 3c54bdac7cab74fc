/*
 * Chooses between a window and headless rendering and holds what the app needs to show frames.
 * Create builds the window if one is wanted, then the renderer, then the scene renderer on top,
 * and returns null with a message in error when a required step fails. After that PollEvents,
 * Present and ReadFrame pass straight through to these parts, and the destructor takes them down
 * in reverse.
 */
#include "app/Presentation.h"

#include <cstdlib>
#include <filesystem>

#include "app/EyeFadeOverlay.h"
#include "engine/Debug.h"

namespace app {

namespace {

// A variable that is set but empty counts as not set.
bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

render::TextRasterizer::Fonts FontsIn(const std::string& dir) {
    render::TextRasterizer::Fonts fonts;
    if (dir.empty()) return fonts;
    const std::string regular = dir + "/DejaVuSans.ttf";
    const std::string bold = dir + "/DejaVuSans-Bold.ttf";
    std::error_code ec;
    // Both faces must be there, or neither path is filled in; the error_code form makes a failed
    // lookup count as missing instead of throwing.
    if (std::filesystem::is_regular_file(regular, ec) && std::filesystem::is_regular_file(bold, ec)) {
        fonts.regular = regular;
        fonts.bold = bold;
    }
    return fonts;
}

}  // namespace

bool Presentation::HasDisplay() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("SDL_VIDEODRIVER"); }

std::unique_ptr<Presentation> Presentation::Create(engine::Engine& engine, const PresentationOptions& options,
                                                   std::string& error) {
    std::unique_ptr<Presentation> p(new Presentation());
    render::GlRendererOptions gl;
    gl.eyeSize = options.eyeSize;
    gl.frameSize = options.frameSize;
    std::string why;
    if (options.headless) {
        p->renderer_ = render::GlRenderer::CreateHeadless(gl, why);
        if (!p->renderer_) {
            error = "cannot start headless rendering (" + why + "); EGL with Mesa's surfaceless platform is needed";
            return nullptr;
        }
    } else {
        std::shared_ptr<render::SdlWindow> window =
            render::SdlWindow::Create({"Zirko Viewer", options.frameSize.width, options.frameSize.height}, why);
        if (!window) {
            error = "cannot open a window (" + why + "); run with --headless where there is no display";
            return nullptr;
        }
        p->window_ = window;
        p->renderer_ = render::GlRenderer::Create(window, gl, why);
        if (!p->renderer_) {
            error = "cannot start rendering in the window (" + why + ")";
            return nullptr;
        }
        window->SetRelativeMouseMode(true);
    }
    std::unique_ptr<render::TextRasterizer> text = render::TextRasterizer::Create(FontsIn(options.fontsDir), why);
    // Missing text support is not fatal: the scene renderer is then built with a null rasterizer.
    if (!text) engine::Debug::LogWarning("Presentation: texts are not drawn: " + why);
    p->scene_ = std::make_unique<render::SceneRenderer>(engine, *p->renderer_, std::move(text));
    p->scene_->AddOverlaySource(AddEyeFadeOverlay);
    return p;
}

Presentation::~Presentation() {
    // The scene renderer leaves the engine's Render phase before the GL objects go.
    scene_.reset();
    // The destructor also runs on the half-built object when Create fails, so either pointer may
    // still be null, and resetting it then does nothing.
    renderer_.reset();
    if (window_) window_->SetRelativeMouseMode(false);
}

std::optional<render::WindowEvents> Presentation::PollEvents() {
    // An empty optional means there is no window, as distinct from a window without new events.
    if (!window_) return std::nullopt;
    return window_->PollEvents();
}

void Presentation::SetMouseCaptured(bool captured) {
    if (window_) window_->SetRelativeMouseMode(captured);
}

void Presentation::Present() { scene_->Present(); }

std::vector<std::uint8_t> Presentation::ReadFrame() { return renderer_->ReadPixels(); }

}  // namespace app
