/*
 * Switches the viewer between its lobby and an opened experience, and opens and closes the panels
 * reached from the drag menu. Most actions set the scene state on the scene master, then adjust
 * menu buttons, the drag menu and panel groups to match. LoadVRE picks an experience and enters
 * the viewing mode through EnableFPRMode, while DisableFPRMode returns to the lobby state.
 * OpenPanel and ClosePanel are a mirrored pair: the first turns the drag menu off and the backdrop
 * on, the second undoes both, so an opened panel needs its matching close before the menu works
 * again.
 */
#include "ui/VR_GuiMaster.h"

#include <vector>

#include "analytics/SegmentIOMaster.h"
#include "content/Configuration.h"
#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "binding/BindingDeviceIdentifier.h"
#include "standalone/StandaloneViewSceneLoader.h"
#include "standalone/StandaloneViewUtils.h"
#include "ui/HomeButtonState.h"
#include "ui/UiGroups.h"
#include "ui/ViewingPanels.h"
#include "ui/VR_Gui_Background.h"
#include "ui/VR_Gui_Debug.h"
#include "ui/VR_Gui_GazeToggledDragMenu.h"
#include "ui/VR_Gui_InfoPanel.h"
#include "ui/VR_Gui_WelcomePanel.h"
#include "viewer/VREMaster.h"
#include "viewer/VR_SceneMaster.h"

namespace ui {

using State = viewer::VR_SceneMaster::VRSceneState;

namespace {

void Show(const engine::Handle<engine::SceneObject>& button, bool shown) {
    if (auto* b = button.get()) b->SetActive(shown);
}

bool Shown(const engine::Handle<engine::SceneObject>& button) {
    auto* b = button.get();
    return b && b->activeSelf();
}

// Closes every open panel of type T; each close may remove others, so every
// one is looked up again by handle before it is asked.
template <class T, class Close>
void CloseOpen(engine::Engine& e, Close close) {
    std::vector<engine::Handle<T>> panels;
    for (T* panel : e.FindObjectsOfType<T>(true)) panels.emplace_back(panel);
    for (const auto& handle : panels) {
        if (T* panel = handle.get(); panel && !panel->destroying() && panel->IsOpen()) close(*panel);
    }
}

// Does nothing when no background instance exists or it has no canvas group.
void SetBackdrop(float alpha) {
    if (auto* bg = VR_Gui_Background::Instance()) {
        if (auto* group = bg->MyCanvasGroup()) group->SetAlpha(alpha);
    }
}

}  // namespace

// Fills in only the handles that are still empty, so references assigned beforehand win over the
// component lookup.
void VR_GuiMaster::Awake() {
    if (!sceneMaster) sceneMaster = GetComponent<viewer::VR_SceneMaster>();
    if (auto* p = panelBinding.get(); p && !cgPanelBinding) cgPanelBinding = p->GetComponent<engine::CanvasGroup>();
    if (auto* p = panelWelcome.get(); p && !cgPanelWelcome) cgPanelWelcome = p->GetComponent<engine::CanvasGroup>();
    if (auto* p = panelInfo.get(); p && !cgPanelInfo) cgPanelInfo = p->GetComponent<engine::CanvasGroup>();
    if (auto* b = menuBtnHome.get(); b && !cg_menuBtnHome) cg_menuBtnHome = b->GetComponent<engine::CanvasGroup>();
}

// Hides the panels through the groups that Awake resolved, so it has to run after Awake.
void VR_GuiMaster::Start() {
    ShowGroup(cgPanelBinding.get(), false);
    ShowGroup(cgPanelWelcome.get(), false);
    ShowGroup(cgPanelInfo.get(), false);
}

// Searches the holder's children on each call and yields null without a holder, which is why
// callers test the result.
VR_Gui_GazeToggledDragMenu* VR_GuiMaster::menu() const {
    engine::SceneObject* holder = dragMenu.get();
    return holder ? holder->GetComponentInChildren<VR_Gui_GazeToggledDragMenu>(true) : nullptr;
}

void VR_GuiMaster::NextFPR() {
    viewer::VR_SceneMaster* sm = sceneMaster.get();
    viewer::VREMaster* vm = sm ? sm->vreMaster.get() : nullptr;
    // Stepping is ignored until the catalogue reports a finished load, but the home button is
    // refreshed either way.
    if (vm && vm->HasLoaded()) vm->LoadNextCubemap(true);
    UpdateHomeBtnState();
}

void VR_GuiMaster::PrevFpr() {
    viewer::VR_SceneMaster* sm = sceneMaster.get();
    viewer::VREMaster* vm = sm ? sm->vreMaster.get() : nullptr;
    if (vm && vm->HasLoaded()) vm->LoadPrevCubemap(true);
    UpdateHomeBtnState();
}

void VR_GuiMaster::UpdateHomeBtnState() {
    viewer::VR_SceneMaster* sm = sceneMaster.get();
    HomeButtonState::Apply(menuBtnHome.get(), sm ? sm->vreMaster.get() : nullptr);
}

void VR_GuiMaster::EnableFPRMode(bool loadCurFPR) {
    viewer::VR_SceneMaster* sm = sceneMaster.get();
    if (sm) sm->SetSceneState(State::VRE_FPR);
    viewer::VREMaster* vm = sm ? sm->vreMaster.get() : nullptr;
    auto vre = vm ? vm->CurrentVRE() : nullptr;
    Show(menuBtnAbout, false);
    Show(menuBtnHelp, false);
    Show(menuBtnConnect, false);
    // Shown only if a current experience exists and lists at least one floorplan; otherwise it is
    // hidden, even if an earlier experience had shown it.
    Show(menuBtnFloorplan, vre && content::CountOf(vre->floorplans) > 0);
    // The window follows the Floorplan button as just set.
    const bool hasFloorplan = Shown(menuBtnFloorplan);
    // Previous, Next and Home make sense only with two or more valid entries. With fewer, they are
    // left as they already were rather than hidden here.
    const bool several = vm && vm->GetNumValidFPR() >= 2;
    if (several) {
        Show(menuBtnPrev, true);
        Show(menuBtnNext, true);
        Show(menuBtnHome, true);
        UpdateHomeBtnState();
    }
    // Picks the menu's trigger angle from what is on offer. A video takes w4 whatever else is
    // present. Without one, two entries give w4 with a floorplan and w3 without, while a single
    // entry gives w2 or w1 by the same test.
    if (auto* m = menu()) {
        const bool video = vre && vre->ContainsVideo();
        if (video) {
            m->scrollTriggerAngle = content::Configuration::scrollTriggerAngle_w4;
        } else if (several) {
            m->scrollTriggerAngle = hasFloorplan ? content::Configuration::scrollTriggerAngle_w4
                                                 : content::Configuration::scrollTriggerAngle_w3;
        } else {
            m->scrollTriggerAngle = hasFloorplan ? content::Configuration::scrollTriggerAngle_w2
                                                 : content::Configuration::scrollTriggerAngle_w1;
        }
    }
    Show(menuBtnClose, true);
    // LoadVRE passes false here, having already handed the index to the catalogue itself.
    if (loadCurFPR && vm) vm->LoadFPRCubemap(false, viewer::ViewType::DEFAULT);
}

void VR_GuiMaster::DisableFPRMode() {
    engine::Debug::Log("DisableFPRMode()");
    viewer::VR_SceneMaster* sm = sceneMaster.get();
    // While a load is still running, neither the state change nor the usage event happens, yet the
    // open floorplan and annotation panels below are closed regardless. A non-null vm implies a
    // non-null sm, since it was obtained through it.
    viewer::VREMaster* vm = sm ? sm->vreMaster.get() : nullptr;
    // A load that failed still lets the user leave.
    if (vm && (vm->HasLoaded() || vm->LoadFailed())) {
        sm->SetSceneState(State::VR_LOBBY);
        analytics::Segmentio::Model::Properties properties;
        properties.Put("category", "Interaction").Put("label", "Menu").Put("value", 0);
        analytics::SegmentIOMaster::getInstance().track("MenuClosePressed", properties, true);
    }
    CloseOpen<IFloorplanPanel>(engine(), [](IFloorplanPanel& p) { p.CloseFloorplan(); });
    CloseOpen<IAnnotationPanel>(engine(), [](IAnnotationPanel& p) { p.ClosePanel(); });
}

void VR_GuiMaster::LoadVRE(int idx) {
    viewer::VR_SceneMaster* sm = sceneMaster.get();
    // The index is set before EnableFPRMode because that method reads the current experience to
    // decide on the floorplan button and the trigger angle.
    if (viewer::VREMaster* vm = sm ? sm->vreMaster.get() : nullptr) vm->SetVREIdx(idx);
    // The master is looked up again after the catalogue call. If the state is already VRE_FPR, the
    // menu set-up is skipped and only the home button is refreshed.
    sm = sceneMaster.get();
    if (!sm || sm->SceneState() != State::VRE_FPR) EnableFPRMode(false);
    UpdateHomeBtnState();
}

void VR_GuiMaster::HomeFPR() {
    viewer::VR_SceneMaster* sm = sceneMaster.get();
    viewer::VREMaster* vm = sm ? sm->vreMaster.get() : nullptr;
    // Loads entry 0 only once the catalogue has loaded. The current group is then reset to its
    // first entry whether or not that load was requested, and both handles are resolved afresh in
    // between.
    if (vm && vm->HasLoaded()) vm->LoadCubemapAt(0, true);
    sm = sceneMaster.get();
    vm = sm ? sm->vreMaster.get() : nullptr;
    if (auto vre = vm ? vm->CurrentVRE() : nullptr) {
        if (auto sg = vre->GetCurSG()) sg->FirstFpr();
    }
    UpdateHomeBtnState();
}

void VR_GuiMaster::MenuDebugClicked() {
    VR_Gui_Debug* debug = engine().FindObjectOfType<VR_Gui_Debug>(true);
    if (auto* m = menu()) {
        m->CloseMenu();
        m->SetEnabled(false);
    }
    // The handle is taken before the projection update so that the pointer can be checked again
    // afterwards, before the group is shown and Setup runs.
    engine::Handle<VR_Gui_Debug> handle(debug);
    if (auto* projected = debug ? debug->GetComponent<VR_Gui_ProjectedPanel>() : nullptr) projected->UpdateProjection(true);
    if ((debug = handle.get())) {
        ShowGroup(debug->cg.get(), true);
        debug->Setup();
    }
}

void VR_GuiMaster::PanelDebugCloseClicked() {
    // The menu is enabled again before the debug panel is looked up, so it comes back even when
    // there is no such panel.
    if (auto* m = menu()) m->SetEnabled(true);
    VR_Gui_Debug* debug = engine().FindObjectOfType<VR_Gui_Debug>(true);
    if (!debug) return;
    ShowGroup(debug->cg.get(), false);
    if (auto* projected = debug->GetComponent<VR_Gui_ProjectedPanel>()) projected->UpdateProjection(false);
}

void VR_GuiMaster::PanelLiveStreamJoinClicked() {
    viewer::VR_SceneMaster* sm = sceneMaster.get();
    auto record = sm ? sm->DeviceRecord() : nullptr;
    // Without a record that names a session there is nothing to join.
    if (!record || record->session_code.empty()) return;
    // Both values are copied out of the record before the loader is called with them.
    const std::string code = record->session_code, room = record->ziview;
    if (auto* loader = engine().FindObjectOfType<standalone::StandaloneViewSceneLoader>())
        loader->OnLSIntentReceive(code, room);
    // Forgets the last automatically joined session, even when no loader was found.
    standalone::StandaloneViewUtils::lsLastAutoJoinedSessionCode.clear();
}

// The lobby counterpart of EnableFPRMode: it shows the buttons that method hides and hides the
// viewing ones, then sets the matching trigger angle.
void VR_GuiMaster::SwitchDragMenuToSelectionMode() {
    Show(menuBtnAbout, true);
    Show(menuBtnHelp, true);
    Show(menuBtnConnect, true);
    Show(menuBtnPrev, false);
    Show(menuBtnNext, false);
    Show(menuBtnHome, false);
    Show(menuBtnClose, false);
    Show(menuBtnFloorplan, false);
    if (auto* m = menu()) m->scrollTriggerAngle = content::Configuration::scrollTriggerAngle_w3;
}

// Either argument may be null: a missing panel just skips its projection update. The menu is
// closed before it is disabled, and the scene state is left to the caller, which sets it
// beforehand.
void VR_GuiMaster::OpenPanel(engine::SceneObject* panel, engine::CanvasGroup* group) {
    if (auto* m = menu()) {
        m->CloseMenu();
        m->SetEnabled(false);
    }
    if (panel) {
        if (auto* projected = panel->GetComponent<VR_Gui_ProjectedPanel>()) projected->UpdateProjection(true);
    }
    ShowGroup(group, true);
    SetBackdrop(1.0f);
}

// Returns to the lobby state first, whichever panel was open, so callers that need to act from the
// lobby do so after this call.
void VR_GuiMaster::ClosePanel(engine::SceneObject* panel, engine::CanvasGroup* group) {
    if (auto* sm = sceneMaster.get()) sm->SetSceneState(State::VR_LOBBY);
    if (auto* m = menu()) m->SetEnabled(true);
    ShowGroup(group, false);
    if (panel) {
        if (auto* projected = panel->GetComponent<VR_Gui_ProjectedPanel>()) projected->UpdateProjection(false);
    }
    SetBackdrop(0.0f);
}

void VR_GuiMaster::ShowWelcomePanel(ProjectionMode projMode) {
    if (auto* sm = sceneMaster.get()) sm->SetSceneState(State::VR_PANEL_WELCOME);
    if (auto* panel = panelWelcome.get()) {
        if (auto* projected = panel->GetComponent<VR_Gui_ProjectedPanel>()) {
            // Mode and offset are written before OpenPanel, which triggers the projection update
            // that follows them. For example, MenuConnectClicked passes CONSTANT_DRAG, giving an
            // offset of 4.0.
            projected->projectionMode = projMode;
            switch (projMode) {
                case ProjectionMode::NEAREST_VRE_FORWARD: projected->projectedOffset = 1.0f; break;
                case ProjectionMode::LOCKED_Y_FORWARD:
                case ProjectionMode::CONSTANT_DRAG: projected->projectedOffset = 4.0f; break;
                default: break;  // another mode keeps the panel's offset
            }
        }
    }
    OpenPanel(panelWelcome.get(), cgPanelWelcome.get());
}

void VR_GuiMaster::CloseWelcomePanel() {
    ClosePanel(panelWelcome.get(), cgPanelWelcome.get());
    if (auto* sm = sceneMaster.get()) {
        // Binding starts only after ClosePanel has put the scene back into the lobby state.
        if (auto* driver = sm->bindingHandshake.get()) driver->InitiateBind(true);
    }
}

void VR_GuiMaster::UpdatePanelWelcome(const std::string& shortCode) {
    if (auto* panel = panelWelcome.get()) {
        if (auto* welcome = panel->GetComponent<VR_Gui_WelcomePanel>()) welcome->UpdateUI(shortCode);
    }
}

void VR_GuiMaster::UpdatePanelInfo(const std::string& deviceModel, const std::string& deviceName) {
    // Stays false when there is no scene master or no device record, so the panel is still updated
    // but without the notice.
    bool notify = false;
    if (auto* sm = sceneMaster.get()) {
        if (auto record = sm->DeviceRecord()) notify = record->NeedUpdate();
    }
    if (auto* panel = panelInfo.get()) {
        if (auto* info = panel->GetComponent<VR_Gui_InfoPanel>()) info->UpdateUI(deviceModel, deviceName, notify);
    }
}

void VR_GuiMaster::MenuInfoClicked() {
    if (auto* sm = sceneMaster.get()) sm->SetSceneState(State::VR_PANEL_INFO);
    OpenPanel(panelInfo.get(), cgPanelInfo.get());
}

void VR_GuiMaster::PanelInfoCloseClicked() { ClosePanel(panelInfo.get(), cgPanelInfo.get()); }

void VR_GuiMaster::MenuConnectClicked() {
    viewer::VR_SceneMaster* sm = sceneMaster.get();
    // An unbound device, or a missing scene master, gets the welcome panel instead of the binding
    // panel.
    if (!sm || !sm->IsBound2Owner()) {
        ShowWelcomePanel(ProjectionMode::CONSTANT_DRAG);
        return;
    }
    sm->SetSceneState(State::VR_PANEL_BIND);
    OpenPanel(panelBinding.get(), cgPanelBinding.get());
}

void VR_GuiMaster::ClosePanelBinding() { ClosePanel(panelBinding.get(), cgPanelBinding.get()); }

void VR_GuiMaster::PanelBindingCloseClicked() {
    ClosePanelBinding();
    // The check follows the close, so it runs with the lobby state already set.
    if (auto* sm = sceneMaster.get()) sm->CheckBindings();
}

// Unlike OpenPanel, this only disables the menu without closing it, and leaves state and backdrop
// alone. VREButtonCloseClick is its counterpart and enables the menu again.
void VR_GuiMaster::VREButtonDetailsClick() {
    if (auto* m = menu()) m->SetEnabled(false);
}

void VR_GuiMaster::VREButtonCloseClick() {
    if (auto* m = menu()) m->SetEnabled(true);
}

}  // namespace ui
