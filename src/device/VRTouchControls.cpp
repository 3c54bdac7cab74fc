#include "device/VRTouchControls.h"

#include "device/NeighbourHooks.h"
#include "device/Neighbours.h"
#include "engine/Engine.h"
#include "platform/DeviceServices.h"
#include "platform/KeyboardState.h"

namespace device {

void VRTouchControls::Update() {
    ICatalogue* catalogue = engine().FindObjectOfType<ICatalogue>();
    const platform::KeyboardState* keys = platform::DeviceServices::Current().keyboard;
    // The keys are navigation like any other: not while the markers are hidden
    // (a presenter holds the navigation) and not from the lobby.
    const bool allowed = catalogue && !catalogue->IsLobby() && !NeighbourHooks::Current().HotspotsHidden();
    if (allowed && keys) {
        if (keys->GetKeyDown(platform::Key::LeftArrow)) catalogue->LoadPrevCubemap(true);
        if (keys->GetKeyDown(platform::Key::RightArrow)) catalogue->LoadNextCubemap(true);
    }
    timeElapsedSinceInteraction += engine().frameTime().deltaTime;
}

}  // namespace device
