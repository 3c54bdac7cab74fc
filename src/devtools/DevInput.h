#pragma once
// Key and mouse-button presses for the developer components: a down edge of
// the device's keyboard state this frame; no keyboard, no presses.
#include "platform/KeyboardState.h"

namespace devtools {

bool KeyPressed(platform::Key key);
inline bool PrimaryMousePressed() { return KeyPressed(platform::Key::MousePrimary); }

}  // namespace devtools
