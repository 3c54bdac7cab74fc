#include "ui/VR_Gui_DetailPanel.h"

#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "ui/UiGroups.h"
#include "ui/VRE_Button.h"
#include "ui/VR_GuiMaster.h"
#include "ui/VR_Gui_Background.h"
#include "ui/VR_Gui_ProjectedPanel.h"
#include "viewer/VR_SceneMaster.h"

namespace ui {

void VR_Gui_DetailPanel::Awake() {
    if (!sceneMaster) sceneMaster = engine().FindObjectOfType<viewer::VR_SceneMaster>();
    if (!cgPanel) cgPanel = GetComponent<engine::CanvasGroup>();
    if (!projPanel) projPanel = GetComponent<VR_Gui_ProjectedPanel>();
}

void VR_Gui_DetailPanel::StartVREDetailPanel(VRE_Button& button) {
    if (auto* sm = sceneMaster.get()) sm->SetSceneState(viewer::VR_SceneMaster::VRSceneState::VR_PANEL_DETAIL);
    myButton = &button;
    if (auto* sm = sceneMaster.get()) {
        if (auto* gui = sm->guiMaster()) gui->VREButtonDetailsClick();
    }
    if (auto* p = projPanel.get()) p->UpdateProjection(true);
    ShowGroup(cgPanel.get(), true);
    if (auto* bg = VR_Gui_Background::Instance()) {
        if (auto* group = bg->MyCanvasGroup()) group->SetAlpha(1.0f);
    }
    isOpen = true;
}

void VR_Gui_DetailPanel::CloseDetailPanel(bool backToLobby) {
    if (auto* sm = sceneMaster.get()) {
        if (auto* gui = sm->guiMaster()) gui->VREButtonCloseClick();
    }
    ShowGroup(cgPanel.get(), false);
    if (auto* p = projPanel.get()) p->UpdateProjection(false);
    if (auto* bg = VR_Gui_Background::Instance()) {
        if (auto* group = bg->MyCanvasGroup()) group->SetAlpha(0.0f);
    }
    isOpen = false;
    if (backToLobby) {
        if (auto* sm = sceneMaster.get()) sm->SetSceneState(viewer::VR_SceneMaster::VRSceneState::VR_LOBBY);
    }
}

}  // namespace ui
