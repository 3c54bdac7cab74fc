#include "device/VRTouchControls.h"

#include "device/Neighbours.h"
#include "engine/Engine.h"
#include "platform/DeviceServices.h"
#include "platform/KeyboardState.h"

namespace device {

void VRTouchControls::Update() {
    ICatalogue* catalogue = engine().FindObjectOfType<ICatalogue>();
    const platform::KeyboardState* keys = platform::DeviceServices::Current().keyboard;
    if (catalogue && keys) {
        if (keys->GetKeyDown(platform::Key::LeftArrow)) catalogue->LoadPrevCubemap(true);
        if (keys->GetKeyDown(platform::Key::RightArrow)) catalogue->LoadNextCubemap(true);
    }
    timeElapsedSinceInteraction += engine().frameTime().deltaTime;
}

}  // namespace device
