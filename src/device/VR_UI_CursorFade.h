#pragma once
// Makes the gaze cursor only as visible as the most visible marker over the
// render (HOTSPOTS), or fades it with the head's pitch while the user looks
// down towards the look-down menu (ANGLE). Switched off, it leaves the cursor
// fully opaque. Panels and the viewer state machine switch it on and off.
#include "engine/CanvasGroup.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "device/Neighbours.h"

namespace device {

class VR_UI_CursorFade : public engine::Component {
public:
    enum class FadeMode { HOTSPOTS = 0, ANGLE = 1 };

    FadeMode fadeMode = FadeMode::HOTSPOTS;
    engine::Handle<engine::CanvasGroup> cgCursorCB;
    // The group the fader drives: cgCursorCB, taken when the fader is created.
    engine::Handle<engine::CanvasGroup> cgCursor;
    engine::Handle<ILookDownMenu> botMenu;
    engine::Handle<IMarkerEvaluator> hotspotEval;
    engine::Handle<IMarkerEvaluator> audspotEval;
    engine::Handle<IMarkerEvaluator> textspotEval;
    engine::Handle<IMarkerEvaluator> imagepotEval;
    engine::Handle<IMarkerEvaluator> videopotEval;
    float newAlpha = 0.0f;
    float minThresOuter = 22.5f;
    float midThresOuter = 33.0f;
    float maxThresOuter = 46.0f;

    // Switches the fader off after `seconds` of game time. Not cancelled by
    // switching it on again meanwhile.
    void CallDelayedDisable(float seconds);
    void SwapFadeMode(FadeMode mode);
    float EvaluateAlpha();

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Routine DelayedDisable(float seconds);
    void MaxAlphaOf(const IMarkerEvaluator* evaluator);
};

}  // namespace device
