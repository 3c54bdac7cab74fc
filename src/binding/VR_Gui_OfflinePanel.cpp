/*
 * Opens a modal panel when the device is offline shortly after the scene starts. Start hides the
 * panel and runs CheckOffline, which ends in LaunchPanel or does nothing more. LaunchPanel and
 * ClosePanel are mirror images over the panel, its projection, the drag menu, the backdrop and the
 * shared modal flag, so a step added to one needs its counterpart in the other.
 */
#include "binding/VR_Gui_OfflinePanel.h"

#include "binding/ModalPanelFlags.h"
#include "binding/NetworkReachability.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace binding {

namespace {

bool Offline() { return NetworkReachability::Current() == NetworkReachability::Kind::NotReachable; }

}  // namespace

void VR_Gui_OfflinePanel::Show(bool shown) {
    engine::CanvasGroup* group = cgPanel.get();
    if (!group) return;
    group->SetAlpha(shown ? 1.0f : 0.0f);
    group->interactable = shown;
    group->blocksRaycasts = shown;
}

void VR_Gui_OfflinePanel::Awake() {
    Show(false);
    guiBackground = FindSeam<IBackdrop>(engine());
}

void VR_Gui_OfflinePanel::Start() {
    Show(false);
    StartCoroutine(CheckOffline());
}

engine::Routine VR_Gui_OfflinePanel::CheckOffline() {
    co_await engine::WaitForSeconds(kStartDelay);
    // The network is tested once here; a device that goes offline later does not open the panel.
    if (!Offline()) co_return;
    while (ModalPanelFlags::isTutorialOpen() || ModalPanelFlags::isUpdatePanelOpen()) co_await engine::NextFrame{};
    // Tested again because the wait above has no time limit and the network may have come back
    // meanwhile.
    if (Offline()) LaunchPanel();
}

void VR_Gui_OfflinePanel::LaunchPanel() {
    ModalPanelFlags::SetOfflinePanelOpen(true);
    Show(true);
    if (auto* projected = GetComponent<IProjectedPanel>()) projected->UpdateProjection(true);
    if (auto* menu = dragMenu.get()) {
        menu->CloseMenu();
        menu->SetMenuEnabled(false);
    }
    if (auto* backdrop = guiBackground.get()) backdrop->SetGroupAlpha(1.0f);
}

void VR_Gui_OfflinePanel::ClosePanel() {
    Show(false);
    if (auto* projected = GetComponent<IProjectedPanel>()) projected->UpdateProjection(false);
    if (auto* menu = dragMenu.get()) menu->SetMenuEnabled(true);
    if (auto* backdrop = guiBackground.get()) backdrop->SetGroupAlpha(0.0f);
    ModalPanelFlags::SetOfflinePanelOpen(false);
}

}  // namespace binding
