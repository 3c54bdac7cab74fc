#pragma once
// What the window's events mean to the viewer. While the mouse is captured
// its motion turns the head and its left button is the trigger; Escape lets
// the mouse go and a click in the window takes it again. Space is the
// trigger too, R looks level ahead again, and the arrow keys, keypad 5 and V
// reach the keyboard state. Closing the window asks to quit.
#include <optional>

#include "app/DesktopHeadsetRuntime.h"
#include "app/MouseHeadTracker.h"
#include "platform/KeyboardState.h"
#include "render/SdlWindow.h"

namespace app {

class WindowInput {
public:
    struct Result {
        bool quit = false;
        // Set when the mouse is to be captured (true) or let go (false).
        std::optional<bool> captureMouse;
    };

    // `mouse` is empty when something else (a head script) moves the head.
    WindowInput(platform::KeyboardState& keys, DesktopHeadsetRuntime& headset, MouseHeadTracker* mouse);

    Result Apply(const render::WindowEvents& events);
    bool mouseCaptured() const { return captured_; }

private:
    platform::KeyboardState& keys_;
    DesktopHeadsetRuntime& headset_;
    MouseHeadTracker* mouse_;
    bool captured_ = true;
};

}  // namespace app
