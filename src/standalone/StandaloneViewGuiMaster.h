#pragma once
// The standalone viewer's menu controller: the look-down menu's previous,
// next, home, floorplan and exit buttons, the showing of the downloaded
// experience, the loading panel fed every frame with the viewer's state, the
// cursor fade around the tutorial, and the confirmation asked before the user
// leaves a live session.
#include <string>

#include "device/Neighbours.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"

namespace engine {
class CanvasGroup;
class SceneObject;
}
namespace device {
class VR_UI_CursorFade;
}
namespace viewer {
class VREMaster;
}

namespace standalone {

class StandaloneViewMaster;
class StandaloneView_LoadingPanel;

class StandaloneViewGuiMaster : public device::IStandaloneGuiMaster {
public:
    static constexpr double kFirstLoadDelaySeconds = 0.01;
    static constexpr float kConfirmBackdropAlpha = 1.0f;

    std::string TypeName() const override { return "StandaloneViewGuiMaster"; }

    engine::Handle<StandaloneViewMaster> viewMaster;
    engine::Handle<viewer::VREMaster> vreMaster;
    engine::Handle<engine::SceneObject> dragMenu;
    engine::Handle<engine::SceneObject> menuBtnAbout;
    engine::Handle<engine::SceneObject> menuBtnConnect;
    engine::Handle<engine::SceneObject> menuBtnPrev;
    engine::Handle<engine::SceneObject> menuBtnNext;
    // The home entry of the viewer's menu (menuBtnHome).
    engine::Handle<engine::SceneObject> btnHome;
    engine::Handle<engine::CanvasGroup> cg_menuBtnHome;
    engine::Handle<engine::SceneObject> menuBtnClose;
    engine::Handle<engine::SceneObject> menuBtnFloorplan;
    engine::Handle<StandaloneView_LoadingPanel> loadingPanel;
    engine::Handle<engine::CanvasGroup> cgConfirmExitPanel;
    viewer::Link<viewer::CameraRig> VR_CameraRig;
    bool isFirstLoad = true;
    bool isTutOpened = false;
    engine::Handle<device::VR_UI_CursorFade> cursorFade;

    engine::Routine DelayedEnableFPRMode(bool loadCur, bool hasLogo);
    void CallDelayedEnableFPRMode(bool loadCur, bool hasLogo);
    void EnableFPRMode(bool loadCurFPR, bool screenFade);
    void NextFPR() override;
    void PrevFpr() override;
    void HomeFPR();
    void UpdateHomeBtnState();
    void Exit();
    void ConfirmSessionExitPanelConfirmClicked();
    void ConfirmSessionExitPanelCancelClicked();

    // The confirmation panel is shown.
    bool IsConfirmExitOpen() const;

protected:
    void Awake() override;
    void Update() override;

private:
    void SetMenuEnabled(bool enabled);
    void SetCursorFade(bool on);
    void StartExit();
};

}  // namespace standalone
