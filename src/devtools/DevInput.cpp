/*
 * Looks up the device's current keyboard on each call and keeps no state itself.
 */
#include "devtools/DevInput.h"

#include "platform/DeviceServices.h"

namespace devtools {

bool KeyPressed(platform::Key key) {
    const platform::KeyboardState* keys = platform::DeviceServices::Current().keyboard;
    return keys && keys->GetKeyDown(key);
}

}  // namespace devtools
