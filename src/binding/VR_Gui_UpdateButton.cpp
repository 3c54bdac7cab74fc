/*
 * Polls the device record each frame and shows or hides the badge when the answer changes. Start
 * hides both objects, which matches the initial false of prevState; without that match the first
 * change could be missed.
 */
#include "binding/VR_Gui_UpdateButton.h"

#include "binding/BindingHandshakeMasterV2.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace binding {

void VR_Gui_UpdateButton::Start() {
    sceneMaster = FindSeam<ISceneMasterLink>(engine());
    SetShown(false);
}

void VR_Gui_UpdateButton::SetShown(bool shown) {
    if (auto* target = imgUpdateNotif.get()) target->SetActive(shown);
    if (auto* target = txtUpdateNotif.get()) target->SetActive(shown);
}

void VR_Gui_UpdateButton::Update() {
    ISceneMasterLink* master = sceneMaster.get();
    BindingHandshakeMasterV2* driver = master ? master->BindingDriver() : nullptr;
    auto record = driver ? driver->GetDeviceIdentifier() : nullptr;
    // A missing master, driver or record counts as no update, so the badge also goes off when the
    // record disappears.
    const bool shown = record && record->NeedUpdate();
    if (shown == prevState) return;
    SetShown(shown);
    prevState = shown;
}

}  // namespace binding
