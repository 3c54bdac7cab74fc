/*
 * Turns one poll's window events into key states, trigger presses and head motion. The capture
 * flag is the one state kept between calls; Apply changes it at once and reports the change in its
 * result, which the caller has to carry out on the window.
 */
#include "app/WindowInput.h"

#include <array>
#include <string_view>
#include <utility>

namespace app {

namespace {

constexpr int kLeftButton = 1;

// SDL's names of the keys the viewer reads.
constexpr std::array<std::pair<std::string_view, platform::Key>, 8> kKeys{{
    {"Left", platform::Key::LeftArrow},
    {"Right", platform::Key::RightArrow},
    {"Keypad 5", platform::Key::Keypad5},
    {"V", platform::Key::V},
    {"Keypad 4", platform::Key::Keypad4},
    {"Keypad 8", platform::Key::Keypad8},
    {"Tab", platform::Key::Tab},
    {"K", platform::Key::K},
}};

// The pointer leads into the constant table and stays valid; null means the viewer does not read
// that key.
const platform::Key* KeyNamed(std::string_view name) {
    for (const auto& [n, key] : kKeys) {
        if (n == name) return &key;
    }
    return nullptr;
}

}  // namespace

WindowInput::WindowInput(platform::KeyboardState& keys, DesktopHeadsetRuntime& headset, MouseHeadTracker* mouse)
    : keys_(keys), headset_(headset), mouse_(mouse) {}

WindowInput::Result WindowInput::Apply(const render::WindowEvents& events) {
    Result result;
    result.quit = events.quit;
    for (const std::string& name : events.keysDown) {
        if (const platform::Key* key = KeyNamed(name)) keys_.Press(*key);
        if (name == "Space") headset_.PressTrigger();
        if (name == "R" && mouse_) mouse_->Recenter();
        // With the mouse already free, Escape does nothing and the result asks for no change.
        if (name == "Escape" && captured_) {
            captured_ = false;
            result.captureMouse = false;
        }
    }
    for (const std::string& name : events.keysUp) {
        if (const platform::Key* key = KeyNamed(name)) keys_.Release(*key);
    }
    for (int button : events.mouseButtonsUp) {
        // The release goes through even when the mouse is free, so a button held while Escape lets
        // go does not stay pressed.
        if (button == kLeftButton) keys_.Release(platform::Key::MousePrimary);
    }
    for (int button : events.mouseButtonsDown) {
        if (button != kLeftButton) continue;
        if (captured_) {
            headset_.PressTrigger();
            keys_.Press(platform::Key::MousePrimary);
        } else {
            // This click only takes the mouse back.
            captured_ = true;
            result.captureMouse = true;
        }
    }
    // Checked after the keys and clicks, so motion that arrives together with an Escape does not
    // turn the head.
    if (captured_ && mouse_ && (events.mouseDeltaX != 0 || events.mouseDeltaY != 0)) {
        mouse_->Move(events.mouseDeltaX, events.mouseDeltaY);
    }
    return result;
}

}  // namespace app
