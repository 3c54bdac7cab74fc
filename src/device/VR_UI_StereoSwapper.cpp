/*
 * Steers the cursor fader from the menu's pitch: through its fade mode where a scene master
 * exists, through its enabled switch where only the standalone view master does. Awake fills the
 * handles that are not yet set, and Update does nothing while the menu or the fader is absent.
 */
#include "device/VR_UI_StereoSwapper.h"

#include "engine/Engine.h"

namespace device {

void VR_UI_StereoSwapper::Awake() {
    engine::Engine& e = engine();
    if (!sceneMaster) sceneMaster = e.FindObjectOfType<ISceneMaster>();
    if (!stdlViewMaster) stdlViewMaster = e.FindObjectOfType<IStandaloneViewMaster>();
    if (!botMenu) botMenu = e.FindObjectOfType<ILookDownMenu>();
    if (!cursorFade) cursorFade = e.FindObjectOfType<VR_UI_CursorFade>(true);
    // Depends on the standalone view master, so this lookup has to follow that one.
    if (!markupEval && stdlViewMaster) markupEval = e.FindObjectOfType<IMarkupEvaluator>();
}

void VR_UI_StereoSwapper::Update() {
    const ILookDownMenu* menu = botMenu.get();
    VR_UI_CursorFade* fader = cursorFade.get();
    if (!menu || !fader) return;
    const float p = menu->relativeTurn_x();
    const bool inBand = minThresOuter < p && p < maxThresOuter;
    if (const ISceneMaster* lobby = sceneMaster.get()) {
        if (lobby->SceneState() == VRSceneState::VRE_FPR) {
            fader->SwapFadeMode(inBand ? VR_UI_CursorFade::FadeMode::ANGLE : VR_UI_CursorFade::FadeMode::HOTSPOTS);
        }
        // Returns in every lobby state, so the enabled switch is left alone there.
        return;
    }
    if (!stdlViewMaster) return;
    const IMarkupEvaluator* markups = markupEval.get();
    if (!markups || markups->IsMarkupActive()) return;
    if (lastInBand_ == inBand) return;
    lastInBand_ = inBand;
    fader->SetEnabled(!inBand);
}

}  // namespace device
