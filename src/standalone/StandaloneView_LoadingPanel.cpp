/*
 * Maps the viewer's state to a spinner and a status line. UpdateUI acts only on a change of state,
 * and the two spinner methods share isFading so that consecutive busy states do not restart the
 * fade.
 */
#include "standalone/StandaloneView_LoadingPanel.h"

#include "engine/Text.h"
#include "ui/CircularSpinner.h"
#include "ui/VR_Gui_ProjectedPanel.h"

namespace standalone {

void StandaloneView_LoadingPanel::Start() {
    if (auto* projected = GetComponent<ui::VR_Gui_ProjectedPanel>()) projected->UpdateProjection(true);
    initialized = true;
}

void StandaloneView_LoadingPanel::SpinnerIn() {
    // isFading stays true from FadeIn until SpinnerOut: it records that the spinner was brought
    // in, not that a fade is in progress.
    if (isFading) return;
    if (ui::CircularSpinner* s = spinner.get()) s->FadeIn();
    isFading = true;
}

void StandaloneView_LoadingPanel::SpinnerOut() {
    if (!isFading) return;
    if (ui::CircularSpinner* s = spinner.get()) s->FadeOut();
    isFading = false;
}

void StandaloneView_LoadingPanel::SetText(const char* text) {
    if (engine::Text* t = txtStatus.get()) t->SetText(text);
}

void StandaloneView_LoadingPanel::UpdateUI(StdlViewState state) {
    // curState begins as STARTUP, so a first call with STARTUP changes nothing.
    if (state == curState) return;
    switch (state) {
        case StdlViewState::STARTUP:
        case StdlViewState::VRE_VIEWING:
            SpinnerOut();
            SetText("");
            break;
        case StdlViewState::VRE_PARSING:
        case StdlViewState::VRE_DOWNLOADING:
        case StdlViewState::VRE_DOWNLOADED:
            SpinnerIn();
            SetText(kDownloadingText);
            break;
        case StdlViewState::LS_WAITING:
            SpinnerIn();
            SetText(kWaitingText);
            break;
    }
    curState = state;
}

}  // namespace standalone
