#pragma once
// The lobby scene's viewer state machine, on "_Scripts" beside the panel
// master. It runs the lobby's start-up on its first frame, holds the viewer
// state (start-up, lobby, the welcome, info, binding and detail panels,
// viewing a render), sets the UI camera's mask, the binding check's period,
// the binding request and the reported screen on each change, moves between
// the lobby and viewing through a timed fade transition, does the per-state
// work every frame and then keeps the collaboration room in step with the
// device record.
//
// A fade request (viewing, or the lobby from viewing) made while a transition
// runs is not stored; the last such request runs right after the transition's
// second step, unless the state already is the one asked for.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "binding/BindingDeviceIdentifier.h"
#include "binding/BindingHandshakeMasterV2.h"
#include "binding/LobbyNeighbours.h"
#include "content/VreListHolder.h"
#include "device/VR_UI_CursorFade.h"
#include "device/Neighbours.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "ui/VR_GuiMaster.h"
#include "viewer/BindingDriverPort.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"

namespace engine {
class Camera;
}
namespace analytics {
class SegmentIOMaster;
}
namespace ui {
class VR_Gui_VRESlideshow;
}

namespace viewer {

class RepeatingEventCaller;
class VREMaster;

class VR_SceneMaster : public device::ISceneMaster,
                       public content::VreListHolder,
                       public binding::ISceneMasterLink {
public:
    using VRSceneState = device::VRSceneState;
    using ProjectionMode = ui::VR_Gui_ProjectedPanel::ProjectionMode;

    static constexpr const char* kObjectName = "_Scripts";
    static constexpr float kLobbyPeriod = 5.0f;
    static constexpr float kWelcomePeriod = 2.0f;
    static constexpr const char* kKioskMode = "kiosk";

    std::string TypeName() const override { return "VR_SceneMaster"; }

    // ---- links set on the scene object ----
    Link<CameraRig> VR_CameraRig;
    Link<BindingDriverPort> bindingHandshake;
    // The binding driver itself, for the binding components that reach it here.
    engine::Handle<binding::BindingHandshakeMasterV2> handshakeMaster;
    engine::Handle<ui::VR_GuiMaster> guiMasterLink;
    engine::Handle<VREMaster> vreMaster;
    engine::Handle<RepeatingEventCaller> repeatEventCaller;
    // Switched on while a render is viewed; found in the scene when not linked.
    engine::Handle<device::VR_UI_CursorFade> cursorFade;

    engine::Handle<ui::VR_Gui_VRESlideshow> slideshow;
    float fadeTime = 2.5f;
    VRSceneState sceneState = VRSceneState::STARTUP;
    engine::Handle<engine::Camera> leftEyeCamera;
    engine::Handle<engine::Camera> rightEyeCamera;
    engine::Handle<engine::Camera> centerEyeCamera;
    engine::Handle<analytics::SegmentIOMaster> segmentAnalytics;
    bool firstLoad = true;
    float collabTimeout = 5.0f;
    float collabCurTimeout = 5.0f;
    bool stdlVreCacheProcessed = false;

    // device::ISceneMaster
    VRSceneState SceneState() const override { return sceneState; }
    bool isTransitioning() const override { return isTransitioning_; }
    ui::VR_GuiMaster* guiMaster() const override { return guiMasterLink.get(); }
    bool IsTransitioning() const { return isTransitioning_; }

    // binding::ISceneMasterLink
    binding::BindingHandshakeMasterV2* BindingDriver() const override { return handshakeMaster.get(); }

    // content::VreListHolder
    SceneKind VreListScene() const override { return SceneKind::Lobby; }
    std::span<const std::shared_ptr<content::VRE>> VresInUse() const override;

    void SetSceneState(VRSceneState state);
    engine::Routine FadeTransitionToSceneState(VRSceneState target);
    void CheckBindings();
    bool IsBound2Owner() const;
    void OnIdleShowWelcome();
    void OnActiveEvent();
    void ShowWelcomeOnIdleAndNotBound(ProjectionMode projMode);
    void RecenterToVre();

    // The device record of the binding driver; none before start-up.
    std::shared_ptr<binding::BindingDeviceIdentifier> DeviceRecord() const;
    // The fade request kept while a transition runs.
    std::optional<VRSceneState> pendingFadeRequest() const { return pendingFade_; }

    // Layer masks by name.
    static std::uint32_t LayerMask(std::initializer_list<std::string_view> names);
    static std::uint32_t PanelMask();

protected:
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    void StartUpState();
    void LobbyState();
    void ProcessStandaloneLeftover();
    void RoomUpkeep();
    engine::Routine ClearTransition();
    void TurnRigTowardsCurrentTile();
    void SetPeriod(float seconds);
    void SetUiMask(std::uint32_t mask);
    void ReportScreen(const char* name);
    void SetCursorFade(bool on);

    bool isTransitioning_ = false;
    std::optional<VRSceneState> pendingFade_;
};

}  // namespace viewer
