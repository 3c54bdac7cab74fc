/*
 * Carries out the open and close steps that annotation panels have in common, and the detour of a
 * linked panel through the URL confirmation. ShowRecipe and HideRecipe are a pair: what one does
 * to menu, backdrop and markers the other reverses, so a step added to one needs its counterpart.
 * The close button and the cursor fade are not part of that pair and have setters of their own.
 * Partners are reached through handles that are tested before use, so an absent one just drops its
 * step.
 */
#include "poi/AnnotationPanel.h"

#include "binding/LobbyNeighbours.h"
#include "device/VR_UI_CursorFade.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "poi/PoiUi.h"
#include "poi/VR_Gui_OpenURL.h"
#include "poi/VR_HotspotManager.h"
#include "ui/VR_Gui_Background.h"
#include "viewer/VREMaster.h"

namespace poi {

void AnnotationPanel::FindPartners() {
    if (!cursorFade) cursorFade = engine().FindObjectOfType<device::VR_UI_CursorFade>();
    if (!vreMaster) vreMaster = engine().FindObjectOfType<viewer::VREMaster>();
    if (!hotspotManager) hotspotManager = engine().FindObjectOfType<VR_HotspotManager>();
}

// Looks through the components on the group's object for one that implements the projection
// interface. Only the first match is updated, so a second one on the same object would be ignored.
void AnnotationPanel::Project(engine::CanvasGroup* group, bool open) {
    if (!group) return;
    for (engine::Component* c : group->gameObject().GetComponents<engine::Component>()) {
        if (auto* projected = dynamic_cast<binding::IProjectedPanel*>(c)) {
            projected->UpdateProjection(open);
            return;
        }
    }
}

namespace {

binding::IDragMenu* MenuOn(engine::SceneObject* holder) {
    if (!holder) return nullptr;
    for (engine::Component* c : holder->GetComponents<engine::Component>()) {
        if (auto* menu = dynamic_cast<binding::IDragMenu*>(c)) return menu;
    }
    return nullptr;
}

}  // namespace

void AnnotationPanel::ShowRecipe(engine::CanvasGroup* group, bool markersOnResume) {
    ShowGroup(group, true);
    Project(group, true);
    if (binding::IDragMenu* menu = MenuOn(dragMenu.get())) {
        menu->CloseMenu();
        menu->SetMenuEnabled(false);
    }
    if (ui::VR_Gui_Background* backdrop = ui::VR_Gui_Background::Instance()) {
        backdrop->SetBackgroundColor(engine::Color{0, 0, 0, 0.85f});
        backdrop->SetGroupAlpha(1.0f);
    }
    // A second search, for a manager that did not exist yet when Start ran. HideRecipe does not
    // search and relies on the handle found here or earlier.
    if (!hotspotManager) FindPartners();
    if (auto* markers = hotspotManager.get()) markers->SoftToggleHotspots(false, markersOnResume);
}

void AnnotationPanel::HideRecipe(engine::CanvasGroup* group) {
    ShowGroup(group, false);
    Project(group, false);
    if (binding::IDragMenu* menu = MenuOn(dragMenu.get())) menu->SetMenuEnabled(true);
    if (ui::VR_Gui_Background* backdrop = ui::VR_Gui_Background::Instance()) {
        backdrop->SetGroupAlpha(0.0f);
        backdrop->SetBackgroundColor(engine::Color{0, 0, 0, 0.4f});
    }
    if (auto* markers = hotspotManager.get()) markers->SoftToggleHotspots(true, false);
}

void AnnotationPanel::SetCloseShown(bool shown) {
    if (auto* b = btnClose.get()) b->gameObject().SetActive(shown);
}

void AnnotationPanel::SetCursorFadeOn(bool on) {
    if (auto* fade = cursorFade.get()) fade->SetEnabled(on);
}

void LinkedAnnotationPanel::Start() {
    AnnotationPanel::Start();
    if (!guiOpenURL) guiOpenURL = engine().FindObjectOfType<VR_Gui_OpenURL>();
}

// The panel closes itself before the confirmation opens, so the two are not up together. The
// callback holds a handle instead of `this`, because the panel may be gone by the time the
// confirmation returns.
void LinkedAnnotationPanel::OpenURL() {
    if (curUrl.empty()) return;
    if (!guiOpenURL) guiOpenURL = engine().FindObjectOfType<VR_Gui_OpenURL>();
    VR_Gui_OpenURL* confirm = guiOpenURL.get();
    if (!confirm) return;
    SoftClosePanel();
    engine::Handle<LinkedAnnotationPanel> self(*this);
    confirm->Setup(curUrl, [self] {
        if (auto* panel = self.get()) panel->OnLinkReturn();
    });
    confirm->SoftOpenPanel();
    isExternalPanelOpen = true;
}

// The flag is cleared before reopening, so a CloseExternal call made from SoftOpenPanel would do
// nothing.
void LinkedAnnotationPanel::OnLinkReturn() {
    isExternalPanelOpen = false;
    SoftOpenPanel();
}

void LinkedAnnotationPanel::CloseExternal() {
    if (!isExternalPanelOpen) return;
    if (auto* confirm = guiOpenURL.get()) confirm->SoftClosePanel();
    isExternalPanelOpen = false;
}

}  // namespace poi
