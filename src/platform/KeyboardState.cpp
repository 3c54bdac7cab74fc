/*
 * Tracks held keys and the frame in which each last went down, measured with the engine's frame
 * counter.
 */
#include "platform/KeyboardState.h"

#include "engine/Time.h"

namespace platform {

void KeyboardState::Press(Key key) {
    if (held_[Index(key)]) return;  // key repeat is no new press
    held_[Index(key)] = true;
    // A press during frame 10 stores 11; zero is left to mean never pressed.
    downFrame_[Index(key)] = engine::Time::frameCount() + 1;
}

void KeyboardState::Release(Key key) { held_[Index(key)] = false; }

bool KeyboardState::GetKeyDown(Key key) const {
    const std::uint64_t frame = downFrame_[Index(key)];
    return frame != 0 && frame == engine::Time::frameCount();
}

}  // namespace platform
