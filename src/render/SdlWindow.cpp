/*
 * Creates an SDL window and its GL context in dependent steps, then turns SDL's event queue into
 * one summary per poll. Create fills the object as it goes, so a failed step can simply return and
 * the owning members release what was already made. Teardown runs the other way: context, window,
 * then video subsystem. Sizes are reported in drawable pixels, which can differ from window units
 * on high-density displays.
 */
#include "render/SdlWindow.h"

#include <SDL2/SDL.h>

namespace render {

// The result is kept because the destructor may only undo a successful start; SDL counts the
// starts of a subsystem, so an unmatched quit could end someone else's use.
SdlWindow::VideoSubsystem::VideoSubsystem() : ok(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}

SdlWindow::VideoSubsystem::~VideoSubsystem() {
    if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::WindowDeleter::operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }

void SdlWindow::ContextDeleter::operator()(void* context) const { SDL_GL_DeleteContext(context); }

std::unique_ptr<SdlWindow> SdlWindow::Create(const Options& options, std::string& error) {
    // GL ES through EGL, the same driver path as the headless renderer.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // Both hints are set before video starts and the window is made, so that they are in place
    // when SDL chooses its GL driver.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    std::unique_ptr<SdlWindow> out(new SdlWindow());
    out->video_ = std::make_unique<VideoSubsystem>();
    if (!out->video_->ok) {
        error = std::string("SDL: no video: ") + SDL_GetError();
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so setting them later
    // would not affect either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    out->window_.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!out->window_) {
        error = std::string("SDL: cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    // Creating the context also makes it current, which the swap interval calls below depend on.
    out->context_.reset(SDL_GL_CreateContext(out->window_.get()));
    if (!out->context_) {
        error = std::string("SDL: cannot make a GL ES 3 context: ") + SDL_GetError();
        return nullptr;
    }
    // Present at the display's rate: adaptive where the driver offers it (a
    // late frame shows at once), else plain; without either the caller paces.
    out->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    return out;
}

SdlWindow::~SdlWindow() {
    // The context goes before the window it was made for.
    context_.reset();
    // The video subsystem is still alive here; its member is destroyed after this body ends.
    window_.reset();
}

WindowEvents SdlWindow::PollEvents() {
    WindowEvents events;
    const Uint32 ownId = SDL_GetWindowID(window_.get());
    SDL_Event e;
    // Drains the queue, so several events of one kind are merged or listed in arrival order within
    // a single result.
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
            case SDL_QUIT:
                events.quit = true;
                break;
            case SDL_WINDOWEVENT:
                // The queue serves the whole process, so events about other windows are ignored
                // here. Key and mouse events are not filtered by window.
                if (e.window.windowID != ownId) break;
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) events.quit = true;
                // The size is queried again because the event carries window units, not pixels.
                // After several changes in one poll the last query stands.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) events.resized = DrawableSize();
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat == 0) events.keysDown.emplace_back(SDL_GetKeyName(e.key.keysym.sym));
                break;
            case SDL_KEYUP:
                events.keysUp.emplace_back(SDL_GetKeyName(e.key.keysym.sym));
                break;
            case SDL_MOUSEMOTION:
                // Steps of 3, -1 and 5 add up to 7, so no motion is lost between polls.
                events.mouseDeltaX += e.motion.xrel;
                events.mouseDeltaY += e.motion.yrel;
                break;
            case SDL_MOUSEBUTTONDOWN:
                events.mouseButtonsDown.push_back(e.button.button);
                break;
            case SDL_MOUSEBUTTONUP:
                events.mouseButtonsUp.push_back(e.button.button);
                break;
            default:
                break;
        }
    }
    return events;
}

void SdlWindow::SetRelativeMouseMode(bool on) { SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE); }

bool SdlWindow::MakeCurrent() {
    // Skips the switch when this context is already current on the calling thread.
    if (SDL_GL_GetCurrentContext() == context_.get()) return true;
    return SDL_GL_MakeCurrent(window_.get(), context_.get()) == 0;
}

FrameSize SdlWindow::DrawableSize() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_.get(), &w, &h);
    return {w, h};
}

void SdlWindow::Swap() { SDL_GL_SwapWindow(window_.get()); }

}  // namespace render
