#pragma once
// The lobby's panel master, beside the viewer state machine on "_Scripts":
// it switches the look-down menu between its lobby and viewing layouts, moves
// the viewer state into and out of viewing and the welcome, info and binding
// panels with the panel recipe, and steps to the previous and next render.
#include "device/Neighbours.h"
#include "engine/Handle.h"
#include "ui/VR_Gui_ProjectedPanel.h"

namespace engine {
class CanvasGroup;
}
namespace viewer {
class VR_SceneMaster;
}

namespace ui {

class VR_Gui_GazeToggledDragMenu;

class VR_GuiMaster : public device::ILobbyGuiMaster {
public:
    using ProjectionMode = VR_Gui_ProjectedPanel::ProjectionMode;

    std::string TypeName() const override { return "VR_GuiMaster"; }

    engine::Handle<viewer::VR_SceneMaster> sceneMaster;
    engine::Handle<engine::SceneObject> dragMenu;
    engine::Handle<engine::SceneObject> panelBinding;
    engine::Handle<engine::CanvasGroup> cgPanelBinding;
    engine::Handle<engine::SceneObject> panelWelcome;
    engine::Handle<engine::CanvasGroup> cgPanelWelcome;
    engine::Handle<engine::SceneObject> panelInfo;
    engine::Handle<engine::CanvasGroup> cgPanelInfo;
    engine::Handle<engine::SceneObject> menuBtnAbout;
    engine::Handle<engine::SceneObject> menuBtnHelp;
    engine::Handle<engine::SceneObject> menuBtnConnect;
    engine::Handle<engine::SceneObject> menuBtnPrev;
    engine::Handle<engine::SceneObject> menuBtnNext;
    engine::Handle<engine::SceneObject> menuBtnHome;
    engine::Handle<engine::CanvasGroup> cg_menuBtnHome;
    engine::Handle<engine::SceneObject> menuBtnClose;
    engine::Handle<engine::SceneObject> menuBtnFloorplan;

    // device::ILobbyGuiMaster
    void NextFPR() override;
    void PrevFpr() override;
    void DisableFPRMode() override;
    void PanelInfoCloseClicked() override;
    void PanelBindingCloseClicked() override;

    void EnableFPRMode(bool loadCurFPR);
    void LoadVRE(int idx);
    void HomeFPR();
    void MenuDebugClicked();
    void PanelDebugCloseClicked();
    // The live-session panel's join: the session the device record offers.
    void PanelLiveStreamJoinClicked();
    void SwitchDragMenuToSelectionMode();
    void UpdateHomeBtnState();
    void ShowWelcomePanel(ProjectionMode projMode);
    void CloseWelcomePanel();
    void UpdatePanelWelcome(const std::string& shortCode);
    void UpdatePanelInfo(const std::string& deviceModel, const std::string& deviceName);
    void MenuInfoClicked();
    void MenuConnectClicked();
    void ClosePanelBinding();
    void VREButtonDetailsClick();
    void VREButtonCloseClick();

protected:
    void Awake() override;
    void Start() override;

private:
    VR_Gui_GazeToggledDragMenu* menu() const;
    void OpenPanel(engine::SceneObject* panel, engine::CanvasGroup* group);
    void ClosePanel(engine::SceneObject* panel, engine::CanvasGroup* group);
};

}  // namespace ui
