/*
 * Drives an SDL window through its public calls and checks what the renderer and the frame loop
 * get from it: drawn pixels, the input summary, close requests and a resize. The fixture makes a
 * fresh 96 x 48 window for each test and skips the test where SDL can't provide one. Input is
 * faked by pushing events onto SDL's own queue, which PollEvents then reduces to one WindowEvents
 * value. The tests reach the SDL window through the current GL window, so they depend on its
 * context being current.
 */
#include "render/SdlWindow.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "render/EglHeadlessContext.h"
#include "RenderFixtures.h"

using namespace rendertest;
using render::Eye;
using render::SdlWindow;

namespace {

// The window runs on SDL's offscreen video driver, so it needs no display.
class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // SDL unloads Mesa's driver when its video ends, which hides the
        // driver's own allocations from the leak checker; a surfaceless display
        // made first keeps the driver loaded.
        std::string error;
        keepDriver_ = render::EglHeadlessContext::Create(error);
        window = SdlWindow::Create({"test", 96, 48}, error);
        // Skipping in SetUp also keeps the test body from running, so the tests can use the window
        // without a null check.
        if (!window) GTEST_SKIP() << "no SDL window here: " << error;
    }

    // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it. The
    // assertion ends this helper, not the calling test.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        return e;
    }

    // Members are destroyed in reverse order, so the fixture lets go of the window before this
    // context.
    std::unique_ptr<render::EglHeadlessContext> keepDriver_;
    std::shared_ptr<SdlWindow> window;
};

}  // namespace

TEST_F(SdlWindowTest, RendererDrawsIntoTheWindow) {
    std::string error;
    auto renderer = render::GlRenderer::Create(window, {{32, 32}, {1, 1}, 8, 8}, error);
    ASSERT_TRUE(renderer) << error;
    EXPECT_EQ(renderer->frameSize(), window->DrawableSize());
    EXPECT_EQ(renderer->frameSize(), (render::FrameSize{96, 48}));

    render::RenderCamera camera;
    camera.clearColor = engine::Color{1, 0, 0, 1};
    renderer->RenderEye(Eye::Left, camera, {});
    camera.clearColor = engine::Color{0, 0, 1, 1};
    renderer->RenderEye(Eye::Right, camera, {});
    renderer->Composite();
    auto px = renderer->ReadPixels();
    ASSERT_EQ(px.size(), 96u * 48u * 4u);
    const auto& profile = renderer->viewerProfile();
    // Scales a lens centre from screen measurements to pixels and flips y, because the profile
    // measures height from the lower edge: a centre at half height gives 47 - 24 = row 23.
    auto lens = [&](Eye eye) {
        auto p = render::LensCenterOnScreen(profile, eye);
        return PixelAt(px, {96, 48}, static_cast<int>(p.x / profile.screen.width * 96),
                       47 - static_cast<int>(p.y / profile.screen.height * 48));
    };
    EXPECT_TRUE(RgbNear(lens(Eye::Left), Colors::kRed));
    EXPECT_TRUE(RgbNear(lens(Eye::Right), Colors::kBlue));
    renderer->Present();
}

TEST_F(SdlWindowTest, EventsAreReducedToTheFrameSummary) {
    // Pumping first moves pending window events into the queue, so that this poll drops them and
    // the exact lists below hold only pushed input.
    SDL_PumpEvents();
    window->PollEvents();  // whatever the window's creation queued

    Push(Key(SDL_KEYDOWN, SDLK_a));
    Push(Key(SDL_KEYDOWN, SDLK_a, 1));  // auto-repeat
    Push(Key(SDL_KEYDOWN, SDLK_KP_5));
    Push(Key(SDL_KEYUP, SDLK_a));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 5;
    motion.motion.yrel = -2;
    Push(motion);
    motion.motion.xrel = -1;
    motion.motion.yrel = 7;
    Push(motion);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_LEFT;
    Push(button);
    button.type = SDL_MOUSEBUTTONUP;
    button.button.button = SDL_BUTTON_RIGHT;
    Push(button);

    render::WindowEvents events = window->PollEvents();
    EXPECT_FALSE(events.quit);
    EXPECT_EQ(events.keysDown, (std::vector<std::string>{"A", "Keypad 5"}));
    EXPECT_EQ(events.keysUp, (std::vector<std::string>{"A"}));
    // Motion is summed over the frame: 5 - 1 = 4 across and -2 + 7 = 5 down.
    EXPECT_EQ(events.mouseDeltaX, 4);
    EXPECT_EQ(events.mouseDeltaY, 5);
    EXPECT_EQ(events.mouseButtonsDown, (std::vector<int>{1}));
    EXPECT_EQ(events.mouseButtonsUp, (std::vector<int>{3}));

    // Nothing is reported twice.
    events = window->PollEvents();
    EXPECT_TRUE(events.keysDown.empty());
    EXPECT_EQ(events.mouseDeltaX, 0);
}

TEST_F(SdlWindowTest, ClosingTheWindowQuits) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    // No SDL_QUIT has been pushed yet, so the close request must set quit by itself.
    Push(close);
    EXPECT_TRUE(window->PollEvents().quit);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_TRUE(window->PollEvents().quit);
}

TEST_F(SdlWindowTest, ResizingReportsTheNewDrawableSize) {
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 120, 60);
    SDL_PumpEvents();
    render::WindowEvents events = window->PollEvents();
    ASSERT_TRUE(events.resized.has_value());
    EXPECT_EQ(*events.resized, (render::FrameSize{120, 60}));
    EXPECT_EQ(window->DrawableSize(), (render::FrameSize{120, 60}));
}
