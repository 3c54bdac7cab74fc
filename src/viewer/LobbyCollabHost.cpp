/*
 * Answers the live session's questions by reading through the scene state machine to the device
 * record and the catalogue at the time of each call. Nothing is cached, and a missing link yields
 * empty facts, false or an empty slug.
 */
#include "viewer/LobbyCollabHost.h"

#include "binding/BindingDeviceIdentifier.h"
#include "engine/Engine.h"
#include "standalone/StandaloneViewSceneLoader.h"
#include "viewer/VREMaster.h"
#include "viewer/VR_SceneMaster.h"

namespace viewer {

void LobbyCollabHost::Awake() {
    if (!sceneMaster) sceneMaster = gameObject().GetComponent<VR_SceneMaster>();
}

collab::CollabDeviceFacts LobbyCollabHost::DeviceFacts() const {
    const VR_SceneMaster* sm = sceneMaster.get();
    auto record = sm ? sm->DeviceRecord() : nullptr;
    if (!record) return {};
    // The values are matched by position, so this order must follow that of CollabDeviceFacts.
    return {record->longCode, record->name, record->ls_display_name, record->owner_full_name, record->lowBatteryThres};
}

bool LobbyCollabHost::ShowsRender() const {
    const VR_SceneMaster* sm = sceneMaster.get();
    return sm && sm->SceneState() == device::VRSceneState::VRE_FPR;
}

std::string LobbyCollabHost::CurVRESlug() const {
    const VR_SceneMaster* sm = sceneMaster.get();
    // Two handles are followed, and either the state machine or its catalogue may be gone.
    const VREMaster* vm = sm ? sm->vreMaster.get() : nullptr;
    return vm ? vm->CurVRESlug() : std::string();
}

std::string LobbyCollabHost::CurFPRSlug() const {
    const VR_SceneMaster* sm = sceneMaster.get();
    const VREMaster* vm = sm ? sm->vreMaster.get() : nullptr;
    return vm ? vm->CurFPRSlug() : std::string();
}

void LobbyCollabHost::OnCollabIntentReceive(const std::string& vreSlug, const std::string& fprSlug) {
    // The loader is looked up anew for each intent; with none in the scene the intent is dropped.
    if (auto* loader = engine().FindObjectOfType<standalone::StandaloneViewSceneLoader>())
        loader->OnCollabIntentReceive(vreSlug, fprSlug);
}

}  // namespace viewer
