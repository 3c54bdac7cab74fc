#pragma once
// A resizable desktop window with a GL ES 3 context, and its events reduced
// to what the app reads each frame.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/GlSurface.h"

struct SDL_Window;

namespace render {

// Everything that happened since the last poll.
struct WindowEvents {
    // The window was closed or the app was asked to quit.
    bool quit = false;
    // The new drawable size when the window changed size.
    std::optional<FrameSize> resized;
    // Key names as SDL names them ("A", "Escape", "Keypad 5"); repeats are left out.
    std::vector<std::string> keysDown;
    std::vector<std::string> keysUp;
    // Relative mouse motion in pixels, summed; y grows downwards.
    int mouseDeltaX = 0;
    int mouseDeltaY = 0;
    // 1 left, 2 middle, 3 right.
    std::vector<int> mouseButtonsDown;
    std::vector<int> mouseButtonsUp;
};

class SdlWindow final : public GlSurface {
public:
    struct Options {
        std::string title = "zirko-viewer";
        int width = 1280;
        int height = 720;
    };

    // Nothing and a reason in `error` when no window or GL ES 3 context can be made.
    static std::unique_ptr<SdlWindow> Create(const Options& options, std::string& error);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    WindowEvents PollEvents();
    // Hides the cursor and reports motion without bounds (for head turning).
    void SetRelativeMouseMode(bool on);
    // True when Swap waits for the display, so the frame rate is the display's.
    bool vsync() const { return vsync_; }

    bool MakeCurrent() override;
    bool HasFramebuffer() const override { return true; }
    FrameSize DrawableSize() const override;
    void Swap() override;

private:
    struct WindowDeleter {
        void operator()(SDL_Window* window) const;
    };
    struct ContextDeleter {
        void operator()(void* context) const;
    };
    struct VideoSubsystem {
        VideoSubsystem();
        ~VideoSubsystem();
        VideoSubsystem(const VideoSubsystem&) = delete;
        VideoSubsystem& operator=(const VideoSubsystem&) = delete;
        bool ok;
    };

    SdlWindow() = default;

    // Declared first so it is released last.
    std::unique_ptr<VideoSubsystem> video_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<void, ContextDeleter> context_;
    bool vsync_ = false;
};

}  // namespace render
