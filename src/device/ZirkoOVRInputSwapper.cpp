/*
 * Switches input between gaze and a tracked remote, keeping the stored control type, the reticles,
 * the controller meshes, the intercept camera's target and the menu notification in step. Update
 * forces a switch on its first run and whenever the active controller changes, while ToggleInput
 * asks for an unforced one. Both switches call SetupControllerConfig to find the connected remote,
 * and Switch2Controller uses the result as an index into its lists. Start leaves the component
 * disabled, so Update waits until something enables it.
 */
#include "device/ZirkoOVRInputSwapper.h"

#include "device/DeviceConfiguration.h"
#include "device/InterceptEventCamera.h"
#include "device/NeighbourHooks.h"
#include "device/VR_OVROnIdleEventCaller.h"
#include "engine/Debug.h"
#include "platform/DeviceServices.h"

namespace device {

using engine::Debug;
using platform::HeadsetController;

namespace {

const platform::HeadsetRuntime& Runtime() {
    // Stands in when no headset runtime is registered, so callers need no null check. It is static
    // because a reference to it is returned.
    static const platform::PhoneViewerHeadsetRuntime none;
    const platform::HeadsetRuntime* runtime = platform::DeviceServices::Current().headset;
    return runtime ? *runtime : none;
}

std::string ControllerName(HeadsetController c) {
    const std::string_view name = platform::HeadsetControllerName(c);
    // A value without a name is logged as its number.
    return name.empty() ? std::to_string(static_cast<std::uint32_t>(c)) : std::string(name);
}

int IndexOf(ZirkoOVRInputSwapper::OVR_ControllerConfig config) { return static_cast<int>(config); }

}  // namespace

std::string ZirkoOVRInputSwapper::ConfigName(OVR_ControllerConfig config) {
    switch (config) {
        case OVR_ControllerConfig::NONE:
            return "NONE";
        case OVR_ControllerConfig::GV_L:
            return "GV_L";
        case OVR_ControllerConfig::GV_R:
            return "GV_R";
        case OVR_ControllerConfig::OG_L:
            return "OG_L";
        case OVR_ControllerConfig::OG_R:
            return "OG_R";
    }
    return std::to_string(static_cast<int>(config));
}

void ZirkoOVRInputSwapper::SetActive(const engine::Handle<engine::SceneObject>& object, bool active) {
    if (engine::SceneObject* o = object.get()) o->SetActive(active);
}

void ZirkoOVRInputSwapper::ShowNotification(bool show) {
    if (engine::CanvasGroup* group = cgbotMenuNotifRoot.get()) {
        group->SetAlpha(show ? 1.0f : 0.0f);
        // An invisible notification must not catch rays meant for what lies behind it.
        group->blocksRaycasts = show;
    }
}

void ZirkoOVRInputSwapper::Start() {
    SetEnabled(false);
    ShowNotification(false);
    isLocalOG = Runtime().productName() == kLocalProduct;
    ovrOnIdleEventCaller = GetComponent<VR_OVROnIdleEventCaller>();
    DeviceConfiguration& config = DeviceConfiguration::Current();
    // Needs isLocalOG from above. On any other product a stored controller setting is put back to
    // gaze at start.
    if (config.controlType() == VRControlType::CONTROLLER && !isLocalOG) config.SetControlType(VRControlType::GAZE);
}

void ZirkoOVRInputSwapper::Update() {
    const HeadsetController active = Runtime().activeController();
    const VRControlType control = DeviceConfiguration::Current().controlType();
    if (!initiated) {
        Debug::Log("INIT " + ControllerName(active));
        Debug::Log("INIT2 " + VRControlTypeName(control));
        // The first run applies the stored control type by force, since an unforced switch to the
        // mode already stored would return without setting up any reticle.
        control == VRControlType::CONTROLLER ? Switch2Controller(true) : Switch2Gaze(true);
        initiated = true;
        return;
    }
    if (active == prevControllerConnected) return;
    control == VRControlType::CONTROLLER ? Switch2Controller(true) : Switch2Gaze(true);
    // Recorded only after the switch, because Switch2Gaze looks at both the previous and the
    // active controller.
    prevControllerConnected = active;
}

void ZirkoOVRInputSwapper::ToggleInput() {
    if (DeviceConfiguration::Current().controlType() == VRControlType::GAZE) {
        Switch2Controller(false);
    } else {
        Switch2Gaze(false);
    }
}

void ZirkoOVRInputSwapper::Switch2Gaze(bool forceReload) {
    Debug::Log("GAZE MODE");
    DeviceConfiguration& config = DeviceConfiguration::Current();
    // A forced call rebuilds everything even if gaze is already set, and shows no toast. An
    // unforced call returns when there is nothing to change.
    if (forceReload) {
        if (VR_OVROnIdleEventCaller* idle = ovrOnIdleEventCaller.get()) idle->stateIsActive = false;
    } else if (config.controlType() == VRControlType::GAZE) {
        return;
    }
    SetupControllerConfig();
    Debug::Log("ovrControllerConfig: " + ConfigName(ovrControllerConfig));
    config.SetControlType(VRControlType::GAZE);
    SetActive(gazeReticleRoot, true);
    // One index serves both lists, so controllerMeshRoots needs an entry for each reticle root.
    for (std::size_t i = 0; i < controllerReticleRoots.size(); ++i) {
        SetActive(controllerReticleRoots[i], false);
        SetActive(controllerMeshRoots[i], false);
    }
    if (InterceptEventCamera* intercept = uiCamIntercept.get()) intercept->target = gazeInterceptTarget;
    const HeadsetController active = Runtime().activeController();
    Debug::Log("GAZR TOGG: " + std::string(isLocalOG ? "True" : "False") + " | " +
               ControllerName(prevControllerConnected) + ControllerName(active));
    auto isRemote = [](HeadsetController c) { return c != HeadsetController::None && c != HeadsetController::Touchpad; };
    // The previous controller counts too: when a remote has just gone and the active one is None,
    // the notification still shows. On the local product it shows in gaze mode regardless.
    ShowNotification(isLocalOG || isRemote(prevControllerConnected) || isRemote(active));
    if (!forceReload) {
        NeighbourHooks::Current().Toast(std::string(DeviceConfiguration::NOTIF_INPUT_SWAP_GAZE),
                                        std::string(DeviceConfiguration::NOTIF_ICON_CONTROLLER_SLEEP));
    }
}

void ZirkoOVRInputSwapper::Switch2Controller(bool forceReload) {
    Debug::Log("CONTROLLER MODE");
    DeviceConfiguration& config = DeviceConfiguration::Current();
    if (forceReload) {
        if (VR_OVROnIdleEventCaller* idle = ovrOnIdleEventCaller.get()) idle->stateIsActive = true;
    } else if (config.controlType() == VRControlType::CONTROLLER) {
        return;
    }
    SetupControllerConfig();
    Debug::Log("ovrControllerConfig: " + ConfigName(ovrControllerConfig));
    // Without a connected remote the control type, the reticles and the intercept target stay as
    // they were. The return also keeps NONE from being used as an index below.
    if (ovrControllerConfig == OVR_ControllerConfig::NONE) return;
    // The enumerator's value is the index, so the reticle, mesh and target lists must follow the
    // order of OVR_ControllerConfig.
    const auto index = static_cast<std::size_t>(IndexOf(ovrControllerConfig));
    config.SetControlType(VRControlType::CONTROLLER);
    SetActive(gazeReticleRoot, false);
    SetActive(controllerReticleRoots[index], true);
    SetActive(controllerMeshRoots[index], true);
    if (InterceptEventCamera* intercept = uiCamIntercept.get()) intercept->target = controllerInterceptTargets[index];
    // The notification belongs to gaze mode, so it goes once a controller is in use.
    ShowNotification(false);
}

// The left remote is asked first and wins if both are connected. The product then picks the pair:
// a left remote gives OG_L when isLocalOG is set, otherwise GV_L. Start must have set that flag
// before.
void ZirkoOVRInputSwapper::SetupControllerConfig() {
    const platform::HeadsetRuntime& runtime = Runtime();
    if (runtime.IsControllerConnected(HeadsetController::LTrackedRemote)) {
        Debug::Log("SetupControllerConfig: LTrackedRemote");
        ovrControllerConfig = isLocalOG ? OVR_ControllerConfig::OG_L : OVR_ControllerConfig::GV_L;
    } else if (runtime.IsControllerConnected(HeadsetController::RTrackedRemote)) {
        Debug::Log("SetupControllerConfig: RTrackedRemote");
        ovrControllerConfig = isLocalOG ? OVR_ControllerConfig::OG_R : OVR_ControllerConfig::GV_R;
    } else {
        ovrControllerConfig = OVR_ControllerConfig::NONE;
    }
    Debug::Log("SetupControllerConfig: END: " + ConfigName(ovrControllerConfig));
}

}  // namespace device
