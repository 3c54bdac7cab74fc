/*
 * Polls the scene master's device record every frame and lets the session code alone decide
 * whether the panel shows. Start caches the UI components and hides the panel; Update refreshes
 * the texts, then calls Open or Close when the code has become non-empty or empty. isOpen
 * remembers which state is applied, so neither call repeats while nothing changes.
 */
#include "standalone/VR_Gui_LSSessionPanel.h"

#include "binding/BindingDeviceIdentifier.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Text.h"
#include "standalone/StandaloneViewUtils.h"
#include "ui/VR_Gui_ProjectedPanel.h"
#include "viewer/VR_SceneMaster.h"

namespace standalone {

void VR_Gui_LSSessionPanel::Start() {
    cg_Panel = GetComponent<engine::CanvasGroup>();
    gRayLSPanel = GetComponent<engine::GraphicRaycaster>();
    if (!sceneMaster) sceneMaster = engine().FindObjectOfType<viewer::VR_SceneMaster>();
    if (engine::CanvasGroup* group = cg_Panel.get()) group->SetAlpha(0.0f);
    if (engine::GraphicRaycaster* ray = gRayLSPanel.get()) ray->SetEnabled(false);
}

void VR_Gui_LSSessionPanel::Update() {
    if (!initialized) {
        // Set before the lookup, so an object without a projected panel is not searched again.
        initialized = true;
        if (auto* projected = GetComponent<ui::VR_Gui_ProjectedPanel>()) projected->UpdateProjection(true);
    }
    const viewer::VR_SceneMaster* sm = sceneMaster.get();
    auto record = sm ? sm->DeviceRecord() : nullptr;
    std::string code;
    std::string room;
    // A missing master, a missing record or another mode leaves both strings empty, which clears
    // the texts and closes an open panel below.
    if (record && record->session_mode == kCollaborateMode) {
        code = record->session_code;
        room = record->ziview;
    }
    if (engine::Text* t = txtSessionCode.get()) t->SetText(code);
    if (engine::Text* t = txtRoomId.get()) t->SetText(room);

    if (!isOpen && !code.empty()) Open();
    else if (isOpen && code.empty()) Close();

    if (isOpen) {
        // Runs after Open, which sets both flags to true, so a panel opened behind a tutorial
        // already refuses input in the same frame.
        const bool input = sm && sm->SceneState() == device::VRSceneState::VR_LOBBY &&
                           !StandaloneViewUtils::isTutorialOpen && !StandaloneViewUtils::isUpdatePanelOpen &&
                           !StandaloneViewUtils::isOfflinePanelOpen;
        if (engine::CanvasGroup* group = cg_Panel.get()) {
            group->interactable = input;
            group->blocksRaycasts = input;
        }
    }
}

void VR_Gui_LSSessionPanel::Open() {
    if (engine::CanvasGroup* group = cg_Panel.get()) {
        group->SetAlpha(1.0f);
        group->interactable = true;
        group->blocksRaycasts = true;
    }
    if (engine::GraphicRaycaster* ray = gRayLSPanel.get()) ray->SetEnabled(true);
    isOpen = true;
}

void VR_Gui_LSSessionPanel::Close() {
    if (engine::CanvasGroup* group = cg_Panel.get()) {
        group->SetAlpha(0.0f);
        group->interactable = false;
        group->blocksRaycasts = false;
    }
    if (engine::GraphicRaycaster* ray = gRayLSPanel.get()) ray->SetEnabled(false);
    isOpen = false;
}

}  // namespace standalone
