#pragma once
// Where the frames go: a desktop window, or, headless, a framebuffer of its
// own on a surfaceless EGL context. Both run the same GL renderer at the same
// sizes, so a headless run and a window run give the same pixels for the
// same frame. The scene renderer draws the engine's scene into it from the
// Render phase, with the eye fades; the main loop presents.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "render/GlRenderer.h"
#include "render/SceneRenderer.h"
#include "render/SdlWindow.h"

namespace app {

struct PresentationOptions {
    bool headless = false;
    // The headless frame, and the window's first size.
    render::FrameSize frameSize{1280, 720};
    render::FrameSize eyeSize{640, 720};
    // Where DejaVuSans.ttf and DejaVuSans-Bold.ttf are; the system's fonts when they are not there.
    std::string fontsDir;
};

class Presentation {
public:
    // True where a window can be shown: a display, or a video driver chosen for SDL.
    static bool HasDisplay();

    // Nothing and a one-line reason when neither the window nor GL can start.
    static std::unique_ptr<Presentation> Create(engine::Engine& engine, const PresentationOptions& options,
                                                std::string& error);
    ~Presentation();
    Presentation(const Presentation&) = delete;
    Presentation& operator=(const Presentation&) = delete;

    bool windowed() const { return window_ != nullptr; }
    // True when presenting waits for the display's refresh.
    bool vsync() const { return window_ && window_->vsync(); }
    // What happened in the window since the last poll; nothing headless.
    std::optional<render::WindowEvents> PollEvents();
    void SetMouseCaptured(bool captured);

    void Present();
    // The frame composited last, as RGBA rows top to bottom; read it before presenting.
    std::vector<std::uint8_t> ReadFrame();
    render::FrameSize frameSize() const { return renderer_->frameSize(); }
    render::GlRenderer& renderer() { return *renderer_; }
    render::SceneRenderer& scene() { return *scene_; }

private:
    Presentation() = default;

    // Declared first so it is released last: the renderer draws in its context.
    std::shared_ptr<render::SdlWindow> window_;
    std::unique_ptr<render::GlRenderer> renderer_;
    std::unique_ptr<render::SceneRenderer> scene_;
};

}  // namespace app
