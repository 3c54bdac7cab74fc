/*
 * Runs the tutorial as a small state machine. The first Update in STARTUP moves on to PANEL1 or
 * CLOSED, the button handlers lead through PANEL2 to CLOSED, and LaunchTutorialPanel can open it
 * again from there. Opening and closing also switch things shared with other code: the drag menu,
 * the backdrop and the static isTutorialOpen flag.
 */
#include "ui/VR_Gui_TutorialPanels.h"

#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Text.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "standalone/StandaloneViewUtils.h"
#include "ui/UiGroups.h"
#include "ui/VR_GuiMaster.h"
#include "ui/VR_Gui_Background.h"
#include "ui/VR_Gui_GazeToggledDragMenu.h"
#include "ui/VR_Gui_ProjectedPanel.h"

namespace ui {

namespace {

// A group without a projected panel component stays where it is.
void Project(engine::CanvasGroup* group, bool open) {
    if (!group) return;
    if (auto* panel = group->GetComponent<VR_Gui_ProjectedPanel>()) panel->UpdateProjection(open);
}

void BackdropAlpha(float alpha) {
    if (auto* bg = VR_Gui_Background::Instance()) bg->SetGroupAlpha(alpha);
}

}  // namespace

void VR_Gui_TutorialPanels::Awake() {
    if (!dragMenu) dragMenu = engine().FindObjectOfType<VR_Gui_GazeToggledDragMenu>(true);
    ShowGroup(cgTutorialPanel1.get(), false);
    ShowGroup(cgTutorialPanel2.get(), false);
}

void VR_Gui_TutorialPanels::Start() {
    platform::Preferences* prefs = platform::Services::Current().preferences;
    // An absent key or missing preference service counts as a first launch.
    isFirstLaunch = prefs ? prefs->GetInt(kFirstLaunchKey, 1) : 1;
    tutState_ = TutorialState::STARTUP;
}

void VR_Gui_TutorialPanels::Update() {
    if (tutState_ != TutorialState::STARTUP) return;
    if (isFirstLaunch == 1) {
        engine::Debug::Log("FIRST LAUNCH");
        LaunchTutorialPanel();
    } else {
        tutState_ = TutorialState::CLOSED;
    }
}

// The flag is static and outlives this component, so it is cleared here in case the tutorial is
// still open.
void VR_Gui_TutorialPanels::OnDestroy() { standalone::StandaloneViewUtils::isTutorialOpen = false; }

void VR_Gui_TutorialPanels::LaunchTutorialPanel() {
    // A launch during PANEL1 or PANEL2 is ignored, so the user is not sent back to the start.
    if (tutState_ != TutorialState::STARTUP && tutState_ != TutorialState::CLOSED) return;
    // Placed before it is shown, so it does not appear at its old position.
    Project(cgTutorialPanel1.get(), true);
    ShowGroup(cgTutorialPanel1.get(), true);
    standalone::StandaloneViewUtils::isTutorialOpen = true;
    if (auto* menu = dragMenu.get()) {
        menu->CloseMenu();
        menu->SetEnabled(false);
    }
    BackdropAlpha(1.0f);
    tutState_ = TutorialState::PANEL1;
}

void VR_Gui_TutorialPanels::TutorialPanel1ToggleClicked() {
    engine::Text* caption = txtBtnTut1Toggle.get();
    if (!caption) return;
    caption->SetText(caption->text() == kCaptionStare ? kCaptionEasy : kCaptionStare);
}

void VR_Gui_TutorialPanels::TutorialPanel1NextClicked() {
    Project(cgTutorialPanel1.get(), false);
    ShowGroup(cgTutorialPanel1.get(), false);
    Project(cgTutorialPanel2.get(), true);
    ShowGroup(cgTutorialPanel2.get(), true);
    if (auto* plug = cgTP2_BtnPlug.get()) {
        plug->interactable = false;
        plug->blocksRaycasts = false;
    }
    tutState_ = TutorialState::PANEL2;
}

void VR_Gui_TutorialPanels::TutorialPanel2NextClicked() {
    CloseTutorial(true, true, false);
    tutState_ = TutorialState::CLOSED;
}

// With cleanUp false, the drag menu is not switched back on and the backdrop is not faded before
// MenuConnectClicked runs.
void VR_Gui_TutorialPanels::TutorialPanel2PlugClicked() {
    CloseTutorial(false, true, false);
    tutState_ = TutorialState::CLOSED;
    if (auto* gui = engine().FindObjectOfType<VR_GuiMaster>()) gui->MenuConnectClicked();
}

// cleanUp restores the drag menu and backdrop; setStateClosed false leaves tutState_ to the
// caller. Clearing the preference affects the next Start only: isFirstLaunch keeps its value, and
// it is the CLOSED state that stops Update from launching again.
void VR_Gui_TutorialPanels::CloseTutorial(bool cleanUp, bool clearFirstLaunch, bool setStateClosed) {
    ShowGroup(cgTutorialPanel1.get(), false);
    ShowGroup(cgTutorialPanel2.get(), false);
    Project(cgTutorialPanel1.get(), false);
    Project(cgTutorialPanel2.get(), false);
    if (clearFirstLaunch) {
        if (platform::Preferences* prefs = platform::Services::Current().preferences) prefs->SetInt(kFirstLaunchKey, 0);
    }
    standalone::StandaloneViewUtils::isTutorialOpen = false;
    if (cleanUp) {
        if (auto* menu = dragMenu.get()) menu->SetEnabled(true);
        BackdropAlpha(0.0f);
    }
    if (setStateClosed) tutState_ = TutorialState::CLOSED;
}

}  // namespace ui
