/*
 * Switches the overlay group and the collider together between a hover state and a resting state.
 */
#include "ui/VR_Gui_VREThumb.h"

#include "engine/BoxCollider.h"
#include "engine/CanvasGroup.h"
#include "ui/UiGroups.h"

namespace ui {

void VR_Gui_VREThumb::Awake() {
    if (auto* o = canvas.get()) cg = o->GetComponent<engine::CanvasGroup>();
    boxCollider = GetComponent<engine::BoxCollider>();
}

void VR_Gui_VREThumb::OnHover() {
    // Looked up again for a canvas that was set after Awake.
    if (!cg && canvas) cg = canvas->GetComponent<engine::CanvasGroup>();
    ShowGroup(cg.get(), true);
    if (auto* box = boxCollider.get()) {
        // Height 1.5 around -0.25 spans -1.0 to 0.5: the top edge stays, the bottom drops by 0.5.
        box->center = {0.0f, -0.25f, 0.0f};
        box->size = {1.0f, 1.5f, 1.0f};
    }
}

void VR_Gui_VREThumb::OnHoverExit() {
    if (!cg && canvas) cg = canvas->GetComponent<engine::CanvasGroup>();
    ShowGroup(cg.get(), false);
    if (auto* box = boxCollider.get()) {
        box->center = {0.0f, 0.0f, 0.0f};
        box->size = {1.0f, 1.0f, 1.0f};
    }
}

}  // namespace ui
