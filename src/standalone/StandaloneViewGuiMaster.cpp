/*
 * Switches menu objects and canvas groups on and off and passes navigation on to the VREMaster.
 * Control comes from three sides: Update feeds the loading panel and follows the tutorial flag,
 * StandaloneViewMaster calls CallDelayedEnableFPRMode once an experience is ready, and button
 * handlers step through renders or leave. With a collaboration connection up outside kiosk mode,
 * leaving takes two steps: Exit opens the confirmation, then the cancel handler reverts it or the
 * confirm handler disconnects and starts the master's exit routine. Scene references are handles
 * that can be empty, and a missing button or panel skips its own step, not the rest.
 */
#include "standalone/StandaloneViewGuiMaster.h"

#include "collab/VRCollabNetworkManager.h"
#include "content/Configuration.h"
#include "device/VR_UI_CursorFade.h"
#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "standalone/StandaloneViewMaster.h"
#include "standalone/StandaloneViewUtils.h"
#include "standalone/StandaloneView_LoadingPanel.h"
#include "ui/HomeButtonState.h"
#include "ui/VR_Gui_Background.h"
#include "ui/VR_Gui_GazeToggledDragMenu.h"
#include "ui/VR_Gui_ProjectedPanel.h"
#include "viewer/VREMaster.h"

namespace standalone {

namespace {

void SetActive(engine::SceneObject* o, bool active) {
    if (o) o->SetActive(active);
}

// Sets visibility and input together, so a group faded to 0 with `on` false takes no clicks.
void SetGroup(engine::CanvasGroup* group, float alpha, bool on) {
    if (!group) return;
    group->SetAlpha(alpha);
    group->interactable = on;
    group->blocksRaycasts = on;
}

}  // namespace

void StandaloneViewGuiMaster::Awake() {
    // Searches run only for links still empty, so references assigned beforehand win. The menu
    // objects, the loading panel and the confirmation group are not searched for and have to be
    // assigned from outside.
    if (!vreMaster) vreMaster = engine().FindObjectOfType<viewer::VREMaster>();
    if (!viewMaster) viewMaster = engine().FindObjectOfType<StandaloneViewMaster>();
    if (!VR_CameraRig) VR_CameraRig = viewer::Link<viewer::CameraRig>::Find(engine());
    if (!cursorFade) cursorFade = engine().FindObjectOfType<device::VR_UI_CursorFade>(true);
    if (!cg_menuBtnHome && btnHome) cg_menuBtnHome = btnHome->GetComponent<engine::CanvasGroup>();
}

void StandaloneViewGuiMaster::Update() {
    // UpdateUI can run code that destroys this object; the handle is tested before any member is
    // touched again.
    engine::Handle<StandaloneViewGuiMaster> self(this);
    if (StandaloneView_LoadingPanel* panel = loadingPanel.get()) {
        if (const StandaloneViewMaster* master = viewMaster.get()) panel->UpdateUI(master->ViewState());
    }
    if (!self) return;
    // Acts only when the flag changes. Doing it every frame would switch the cursor fade back on
    // while the exit confirmation holds it off.
    if (StandaloneViewUtils::isTutorialOpen != isTutOpened) {
        SetCursorFade(!StandaloneViewUtils::isTutorialOpen);
        isTutOpened = StandaloneViewUtils::isTutorialOpen;
    }
}

void StandaloneViewGuiMaster::SetCursorFade(bool on) {
    if (device::VR_UI_CursorFade* fade = cursorFade.get()) fade->SetEnabled(on);
}

void StandaloneViewGuiMaster::SetMenuEnabled(bool enabled) {
    engine::SceneObject* menuObject = dragMenu.get();
    auto* menu = menuObject ? menuObject->GetComponent<ui::VR_Gui_GazeToggledDragMenu>() : nullptr;
    if (!menu) return;
    // An open menu is closed before it is disabled; enabling it later does not reopen it.
    if (!enabled) menu->CloseMenu();
    menu->SetMenuEnabled(enabled);
}

void StandaloneViewGuiMaster::CallDelayedEnableFPRMode(bool loadCur, bool hasLogo) {
    StartCoroutine(DelayedEnableFPRMode(loadCur, hasLogo), "DelayedEnableFPRMode");
}

engine::Routine StandaloneViewGuiMaster::DelayedEnableFPRMode(bool loadCur, bool hasLogo) {
    // Only a first load with a logo waits and skips the fade. A first load without one also uses
    // up the flag, so a later experience with a logo fades as usual. The flag is cleared before
    // the wait, so a second call during it takes the other branch.
    if (isFirstLoad && hasLogo) {
        isFirstLoad = false;
        co_await engine::WaitForSeconds(kFirstLoadDelaySeconds);
        // The first render of the scene shows without the screen fade.
        EnableFPRMode(loadCur, false);
    } else {
        isFirstLoad = false;
        EnableFPRMode(loadCur, true);
    }
}

void StandaloneViewGuiMaster::EnableFPRMode(bool loadCurFPR, bool screenFade) {
    viewer::VREMaster* vm = vreMaster.get();
    auto vre = vm ? vm->CurrentVRE() : nullptr;
    SetActive(menuBtnAbout.get(), false);
    SetActive(menuBtnConnect.get(), false);
    const bool floorplan = vre && vre->floorplans && !vre->floorplans->empty();
    SetActive(menuBtnFloorplan.get(), floorplan);

    engine::SceneObject* menuObject = dragMenu.get();
    auto* menu = menuObject ? menuObject->GetComponent<ui::VR_Gui_GazeToggledDragMenu>() : nullptr;
    using C = content::Configuration;
    const bool steps = vm && vm->GetNumValidFPR() >= 2;
    // The trigger angle follows what the menu has to offer. One render gives w1, or w2 with a
    // floorplan; two or more give w3, or w4 with a floorplan. Two or more renders with video give
    // w4 either way.
    float angle = 0.0f;
    if (!steps) {
        angle = floorplan ? C::scrollTriggerAngle_w2 : C::scrollTriggerAngle_w1;
    } else if (vre && vre->ContainsVideo()) {
        angle = C::scrollTriggerAngle_w4;
    } else {
        angle = floorplan ? C::scrollTriggerAngle_w4 : C::scrollTriggerAngle_w3;
    }
    if (menu) menu->scrollTriggerAngle = angle;
    for (engine::SceneObject* b : {menuBtnPrev.get(), menuBtnNext.get(), btnHome.get()}) SetActive(b, steps);

    UpdateHomeBtnState();
    SetActive(menuBtnClose.get(), true);

    if (loadCurFPR && vm) {
        vm->LoadFPRCubemap(screenFade, StandaloneViewUtils::collabNavMethod);
        // The collaboration's navigation method counts for one load; left in place, it would also
        // apply to the next ordinary one.
        StandaloneViewUtils::collabNavMethod = viewer::ViewType::DEFAULT;
    }
}

void StandaloneViewGuiMaster::NextFPR() {
    viewer::VREMaster* vm = vreMaster.get();
    if (vm && vm->HasLoaded()) {
        vm->LoadNextCubemap(true);
    } else {
        engine::Debug::LogWarning("StandaloneViewGuiMaster:NextFPR: vre not yet loaded");
    }
    // Runs even when the step was refused, so the home button reflects the VREMaster's present
    // state.
    UpdateHomeBtnState();
}

void StandaloneViewGuiMaster::PrevFpr() {
    viewer::VREMaster* vm = vreMaster.get();
    if (vm && vm->HasLoaded()) {
        vm->LoadPrevCubemap(true);
    } else {
        engine::Debug::LogWarning("StandaloneViewGuiMaster:PreFpr: vre not yet loaded");
    }
    UpdateHomeBtnState();
}

void StandaloneViewGuiMaster::HomeFPR() {
    viewer::VREMaster* vm = vreMaster.get();
    if (vm && vm->HasLoaded()) vm->LoadCubemapAt(0, true);
    UpdateHomeBtnState();
}

void StandaloneViewGuiMaster::UpdateHomeBtnState() { ui::HomeButtonState::Apply(btnHome.get(), vreMaster.get()); }

void StandaloneViewGuiMaster::StartExit() {
    // The routine is started on the master, whose transition flag swallows repeated presses; a
    // delay of 0 skips its first wait.
    if (StandaloneViewMaster* master = viewMaster.get()) master->StartCoroutine(master->Exit(0.0f), "Exit");
}

void StandaloneViewGuiMaster::Exit() {
    collab::VRCollabNetworkManager& net = collab::VRCollabNetworkManager::instance();
    if (!net.connected() || net.GetCollabMode() == collab::VRCollabNetworkManager::CollabMode::KIOSK) {
        StartExit();
        return;
    }
    engine::CanvasGroup* group = cgConfirmExitPanel.get();
    SetGroup(group, 1.0f, true);
    if (group) {
        if (auto* projected = group->gameObject().GetComponent<ui::VR_Gui_ProjectedPanel>()) projected->UpdateProjection(true);
    }
    // This and the next two steps are each undone in ConfirmSessionExitPanelCancelClicked, so a
    // change made here needs its counterpart there.
    SetMenuEnabled(false);
    if (ui::VR_Gui_Background* backdrop = ui::VR_Gui_Background::Instance()) backdrop->SetGroupAlpha(kConfirmBackdropAlpha);
    SetCursorFade(false);
}

void StandaloneViewGuiMaster::ConfirmSessionExitPanelCancelClicked() {
    engine::CanvasGroup* group = cgConfirmExitPanel.get();
    SetGroup(group, 0.0f, false);
    if (group) {
        if (auto* projected = group->gameObject().GetComponent<ui::VR_Gui_ProjectedPanel>()) projected->UpdateProjection(false);
    }
    SetMenuEnabled(true);
    if (ui::VR_Gui_Background* backdrop = ui::VR_Gui_Background::Instance()) backdrop->SetGroupAlpha(0.0f);
    SetCursorFade(true);
}

void StandaloneViewGuiMaster::ConfirmSessionExitPanelConfirmClicked() {
    collab::VRCollabNetworkManager& net = collab::VRCollabNetworkManager::instance();
    // The room name is read while the client is still in the room, before the disconnect.
    // autoConnect is cleared first as well, so that the drop is not followed by a new connection.
    if (net.inRoom() && net.client) StandaloneViewUtils::lsRoomId = net.client->roomName();
    net.autoConnect = false;
    if (net.connected()) net.Disconnect();
    StartExit();
}

bool StandaloneViewGuiMaster::IsConfirmExitOpen() const {
    // The group's alpha is the only record of the panel being open, which is why both Exit and the
    // cancel handler go through SetGroup.
    const engine::CanvasGroup* group = cgConfirmExitPanel.get();
    return group && group->alpha() > 0.0f;
}

}  // namespace standalone
