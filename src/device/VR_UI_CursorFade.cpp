/*
 * Works out one alpha per frame and writes it to the cursor's canvas group. Awake fills the
 * evaluator slots and the menu from the scene; Update then has EvaluateAlpha take either the
 * strongest marker, gathered through MaxAlphaOf, or a ramp over the menu's pitch. Disabling the
 * component stops the updates and writes full opacity.
 */
#include "device/VR_UI_CursorFade.h"

#include "engine/Engine.h"

namespace device {

void VR_UI_CursorFade::Awake() {
    cgCursor = cgCursorCB;
    for (IMarkerEvaluator* e : engine().FindObjectsOfType<IMarkerEvaluator>()) {
        engine::Handle<IMarkerEvaluator>* slot = nullptr;
        switch (e->kind()) {
            case IMarkerEvaluator::Kind::Hotspots:
                slot = &hotspotEval;
                break;
            case IMarkerEvaluator::Kind::Audspots:
                slot = &audspotEval;
                break;
            case IMarkerEvaluator::Kind::Textspots:
                slot = &textspotEval;
                break;
            case IMarkerEvaluator::Kind::Imagespots:
                slot = &imagepotEval;
                break;
            case IMarkerEvaluator::Kind::Videospots:
                slot = &videopotEval;
                break;
        }
        // The first evaluator found of a kind wins, and a slot that is already set keeps its
        // value.
        if (slot && !*slot) *slot = engine::Handle<IMarkerEvaluator>(e);
    }
    if (!botMenu) botMenu = engine().FindObjectOfType<ILookDownMenu>();
}

void VR_UI_CursorFade::Update() {
    EvaluateAlpha();
    if (engine::CanvasGroup* group = cgCursor.get()) group->SetAlpha(newAlpha);
}

void VR_UI_CursorFade::OnDisable() {
    if (engine::CanvasGroup* group = cgCursor.get()) group->SetAlpha(1.0f);
}

void VR_UI_CursorFade::SwapFadeMode(FadeMode mode) {
    if (fadeMode != mode) fadeMode = mode;
}

void VR_UI_CursorFade::MaxAlphaOf(const IMarkerEvaluator* evaluator) {
    if (!evaluator) return;
    const std::size_t n = evaluator->markerCount();
    for (std::size_t i = 0; i < n; ++i) {
        const engine::SceneObject* marker = evaluator->markerObject(i);
        // A switched-off marker must not keep the cursor visible, whatever alpha it still reports.
        if (!marker || !marker->activeSelf()) continue;
        const float a = evaluator->markerAlpha(i);
        if (a > newAlpha) newAlpha = a;
    }
}

// In ANGLE mode without a menu neither branch runs, and the last alpha stays.
float VR_UI_CursorFade::EvaluateAlpha() {
    if (fadeMode == FadeMode::HOTSPOTS) {
        // MaxAlphaOf only raises newAlpha, so each pass has to start at 0. Markers at 0.2 and 0.7
        // give 0.7; no active marker gives an invisible cursor.
        newAlpha = 0.0f;
        MaxAlphaOf(hotspotEval.get());
        MaxAlphaOf(audspotEval.get());
        MaxAlphaOf(textspotEval.get());
        MaxAlphaOf(imagepotEval.get());
        MaxAlphaOf(videopotEval.get());
    } else if (const ILookDownMenu* menu = botMenu.get()) {
        // Unclamped here: the group holds it within 0..1 (a NaN from equal thresholds as 0).
        const float p = menu->relativeTurn_x();
        // The ramp peaks at the middle threshold. With 22.5, 33 and 46, a pitch of 27.75 gives
        // 5.25 / 10.5 = 0.5, 33 gives 1, and 39.5 gives 1 - 6.5 / 13 = 0.5.
        if (p < midThresOuter) {
            newAlpha = (p - minThresOuter) / (midThresOuter - minThresOuter);
        } else {
            newAlpha = 1.0f - (p - midThresOuter) / (maxThresOuter - midThresOuter);
        }
    }
    return newAlpha;
}

void VR_UI_CursorFade::CallDelayedDisable(float seconds) { StartCoroutine(DelayedDisable(seconds)); }

engine::Routine VR_UI_CursorFade::DelayedDisable(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    SetEnabled(false);
}

}  // namespace device
