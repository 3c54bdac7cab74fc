/*
 * Refreshes the panel's projection once, on the first Update, then lets each primary press advance
 * idx and apply that kModes entry's alphas to the backdrop and logo images.
 */
#include "viewer/VR_Gui_BrandingPanel.h"

#include "engine/Debug.h"
#include "engine/Image.h"
#include "ui/VR_Gui_ProjectedPanel.h"

namespace viewer {

void VR_Gui_BrandingPanel::Update() {
    if (initialized) return;
    initialized = true;
    if (auto* panel = GetComponent<ui::VR_Gui_ProjectedPanel>()) panel->UpdateProjection(true);
}

void VR_Gui_BrandingPanel::OnPrimaryButtonDown() {
    // The modulo wraps 5 back to 0; from the initial 0 the first press selects mode 1.
    idx = (idx + 1) % static_cast<std::int32_t>(kModes.size());
    const ModeAlphas& mode = kModes[static_cast<std::size_t>(idx)];
    if (auto* bg = imgBackground.get()) bg->color = engine::Color{1.0f, 1.0f, 1.0f, mode.circle};
    if (auto* logo = imgLogo.get()) logo->color = engine::Color{1.0f, 1.0f, 1.0f, mode.logo};
    engine::Debug::Log(std::to_string(idx));
}

}  // namespace viewer
