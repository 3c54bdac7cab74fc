/*
 * Shows the service's update notices as a modal panel, driven by a three-state machine that Update
 * runs each frame against the current device record. Start settles whether an earlier dismissal
 * still holds, Update opens or closes the panel, and Open and CloseUpdatePanel change everything
 * that goes with it: projection, drag menu, backdrop and the shared modal flag. An optional notice
 * also starts Countdown, which ends in CloseUpdatePanel.
 */
#include "binding/VR_Gui_UpdatePanel.h"

#include "binding/BindingHandshakeMasterV2.h"
#include "binding/LaunchVersion.h"
#include "binding/ModalPanelFlags.h"
#include "binding/NoticeText.h"
#include "content/Configuration.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

namespace binding {

namespace {

using content::Configuration;

void Show(engine::CanvasGroup* group, bool shown) {
    if (!group) return;
    group->SetAlpha(shown ? 1.0f : 0.0f);
    group->interactable = shown;
    group->blocksRaycasts = shown;
}

}  // namespace

void VR_Gui_UpdatePanel::Awake() {
    Show(cgUpdatePanel.get(), false);
    guiBackground = FindSeam<IBackdrop>(engine());
    // Before any component of the scene starts, and so before any writer of it.
    if (platform::Preferences* prefs = platform::Services::Current().preferences) LaunchVersion::Previous(*prefs);
}

void VR_Gui_UpdatePanel::Start() {
    Show(cgUpdatePanel.get(), false);
    const std::string appVersion = Configuration::AppVersion();
    if (platform::Preferences* prefs = platform::Services::Current().preferences) {
        curVersion = LaunchVersion::Previous(*prefs);
        // With no earlier version stored, the current one is recorded and the dismissal flag is
        // left alone.
        if (curVersion.empty()) {
            curVersion = appVersion;
            prefs->SetString(LaunchVersion::kKey, appVersion);
        } else if (LaunchVersion::TakeVersionChange(*prefs, appVersion)) {
            // The reset must come before the flag is read below, so that a dismissal made under
            // another version no longer counts.
            prefs->SetInt(kDismissKey, 0);
            curVersion = appVersion;
            prefs->SetString(LaunchVersion::kKey, appVersion);
        }
        isDismissed = prefs->GetInt(kDismissKey, 0) == 1;
    }
    sceneMaster = FindSeam<ISceneMasterLink>(engine());
    updPanState = UpdatePanelState::CLOSED;
}

// Gives null when any link of the chain is missing; Update then treats an open notice as withdrawn
// and opens no new one.
std::shared_ptr<BindingDeviceIdentifier> VR_Gui_UpdatePanel::Record() const {
    ISceneMasterLink* master = sceneMaster.get();
    BindingHandshakeMasterV2* driver = master ? master->BindingDriver() : nullptr;
    return driver ? driver->GetDeviceIdentifier() : nullptr;
}

void VR_Gui_UpdatePanel::Update() {
    auto record = Record();
    switch (updPanState) {
        case UpdatePanelState::OPT:
            if (!record || record->updateNotifOpt.empty()) CloseUpdatePanel();
            break;
        case UpdatePanelState::FORCE:
            if (!record || record->updateNotifForce.empty()) CloseUpdatePanel();
            break;
        case UpdatePanelState::CLOSED:
            if (!sceneMaster || !record) break;
            // The optional notice goes first when both are present. Closing it sets isDismissed,
            // so the next frame falls through to the forced one, which does not look at that flag.
            if (!isDismissed && !record->updateNotifOpt.empty()) {
                LaunchUpdatePanelOpt();
            } else if (!record->updateNotifForce.empty()) {
                LaunchUpdatePanelForce();
            }
            break;
    }
}

void VR_Gui_UpdatePanel::Open(UpdatePanelState state, const std::string& notice) {
    const bool optional = state == UpdatePanelState::OPT;
    // An open tutorial is closed before the notice takes its place.
    if (ModalPanelFlags::isTutorialOpen()) {
        auto tutorial = FindSeam<ITutorialPanels>(engine());
        if (ITutorialPanels* panels = tutorial.get()) panels->CloseTutorial(false, false, true);
    }
    updPanState = state;
    if (auto* projected = GetComponent<IProjectedPanel>()) projected->UpdateProjection(true);
    Show(cgUpdatePanel.get(), true);
    ModalPanelFlags::SetUpdatePanelOpen(true);

    // Only an optional notice has the countdown line and the later button; a forced one hides
    // both.
    if (auto* target = txtAutocloseMsg.get()) target->gameObject().SetActive(optional);
    if (auto* target = tBtnLater.get()) target->SetActive(optional);

    if (auto* menu = dragMenu.get()) {
        menu->CloseMenu();
        menu->SetMenuEnabled(false);
    }
    if (auto* backdrop = guiBackground.get()) {
        // The backdrop is darker behind a forced notice, 0.8 against 0.4.
        backdrop->SetBackgroundColor(engine::Color{0, 0, 0, optional ? 0.4f : 0.8f});
        backdrop->SetGroupAlpha(1.0f);
    }
    if (engine::Text* title = txtUpdateTitle.get()) {
        title->SetText(optional ? Configuration::TEXT_PANEL_UPDATE_TITLE_OPT
                                         : Configuration::TEXT_PANEL_UPDATE_TITLE_FORCE);
    }
    if (auto* target = txtUpdateMsg.get()) target->SetText(NoticeText::ForDisplay(notice));
    // The handle is kept so that CloseUpdatePanel can stop the countdown when the notice closes
    // early; left running, it would close whichever notice was open when it reached zero.
    if (optional) delayedClose = StartCoroutine(Countdown());
}

void VR_Gui_UpdatePanel::LaunchUpdatePanelOpt() {
    auto record = Record();
    Open(UpdatePanelState::OPT, record ? record->updateNotifOpt : std::string());
}

void VR_Gui_UpdatePanel::LaunchUpdatePanelForce() {
    auto record = Record();
    Open(UpdatePanelState::FORCE, record ? record->updateNotifForce : std::string());
}

// Writes the line first, then counts down and waits, so each number stays up for one second. From
// 3 it shows "3 seconds", "2 seconds" and "1 second", and closes after the third wait.
engine::Routine VR_Gui_UpdatePanel::Countdown() {
    int n = Configuration::UPDATE_AUTODIS_DELAY;
    for (;;) {
        if (engine::Text* line = txtAutocloseMsg.get()) {
            line->SetText(Configuration::TEXT_PANEL_UPDATE_AUTOCLOSEING + std::to_string(n) +
                                     (n > 1 ? " seconds" : " second"));
        }
        --n;
        co_await engine::WaitForSeconds(1.0);
        if (n <= 0) {
            CloseUpdatePanel();
            co_return;
        }
    }
}

void VR_Gui_UpdatePanel::CloseUpdatePanel() {
    updPanState = UpdatePanelState::CLOSED;
    if (delayedClose) StopCoroutine(delayedClose);
    Show(cgUpdatePanel.get(), false);
    if (auto* projected = GetComponent<IProjectedPanel>()) projected->UpdateProjection(false);
    // The stored flag carries the dismissal over to the next launch, where Start reads it;
    // isDismissed does the same for the rest of this run.
    if (platform::Preferences* prefs = platform::Services::Current().preferences) prefs->SetInt(kDismissKey, 1);
    isDismissed = true;
    ModalPanelFlags::SetUpdatePanelOpen(false);
    if (auto* menu = dragMenu.get()) menu->SetMenuEnabled(true);
    if (auto* backdrop = guiBackground.get()) {
        // Puts back the lighter shade that a forced notice had replaced.
        backdrop->SetBackgroundColor(engine::Color{0, 0, 0, 0.4f});
        backdrop->SetGroupAlpha(0.0f);
    }
}

}  // namespace binding
