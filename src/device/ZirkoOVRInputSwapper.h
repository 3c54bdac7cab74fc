#pragma once
// Switches between gaze and headset-controller input: which reticle and
// controller model show, where the UI event camera looks, the notification on
// the bottom menu, and the toast when gaze takes over. Before its first frame
// it settles the control type from the headset's product and switches its own
// per-frame step off; afterwards only ToggleInput switches.
#include <array>
#include <string>

#include "engine/CanvasGroup.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/SceneObject.h"
#include "platform/HeadsetRuntime.h"

namespace device {

class InterceptEventCamera;
class VR_OVROnIdleEventCaller;

class ZirkoOVRInputSwapper : public engine::Component {
public:
    enum class OVR_ControllerConfig { NONE = -1, GV_L = 0, GV_R = 1, OG_L = 2, OG_R = 3 };
    static std::string ConfigName(OVR_ControllerConfig config);
    static constexpr const char* kLocalProduct = "Oculus Go";

    engine::Handle<engine::SceneObject> gazeReticleRoot;
    std::array<engine::Handle<engine::SceneObject>, 4> controllerReticleRoots;
    std::array<engine::Handle<engine::SceneObject>, 4> controllerMeshRoots;
    engine::Handle<InterceptEventCamera> uiCamIntercept;
    engine::Handle<engine::SceneObject> gazeInterceptTarget;
    std::array<engine::Handle<engine::SceneObject>, 4> controllerInterceptTargets;
    engine::Handle<engine::CanvasGroup> cgbotMenuNotifRoot;
    OVR_ControllerConfig ovrControllerConfig = OVR_ControllerConfig::NONE;
    bool isLocalOG = false;
    platform::HeadsetController prevControllerConnected = platform::HeadsetController::None;
    engine::Handle<VR_OVROnIdleEventCaller> ovrOnIdleEventCaller;
    bool initiated = false;

    OVR_ControllerConfig oVR_ControllerConfig() const { return ovrControllerConfig; }

    void ToggleInput();
    void Switch2Gaze(bool forceReload);
    void Switch2Controller(bool forceReload);
    void SetupControllerConfig();

protected:
    void Start() override;
    void Update() override;

private:
    void ShowNotification(bool show);
    static void SetActive(const engine::Handle<engine::SceneObject>& object, bool active);
};

}  // namespace device
