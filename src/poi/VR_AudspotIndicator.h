/*
 * Splits a marker into two components: VR_AudspotAnimCallback owns the playing state with the
 * animator, sprites and labels that show it, and VR_AudspotIndicator owns the spot's record and
 * reads that state through IsPlayingLook. The evaluator matches markers by the record's id and
 * changes their look through ASOnClick.
 */
#pragma once
// The audio-spot marker and its animation companion: play and stop looks,
// the remaining time of the playing spot, and a soft visibility that keeps
// the marker active.
#include <string>

#include "content/FPRv2_ValueRecords.h"
#include "engine/Sprite.h"
#include "poi/SpotIndicator.h"

namespace engine {
class Animator;
}

namespace poi {

class VR_AudspotEvaluator;

class VR_AudspotAnimCallback : public engine::Component {
public:
    std::string TypeName() const override { return "VR_AudspotAnimCallback"; }

    engine::Handle<engine::Animator> anim;
    engine::Handle<engine::Image> imgInnerIcon;
    engine::SpritePtr sprPlay;
    engine::SpritePtr sprStop;
    engine::Handle<engine::CanvasGroup> txtStopPlayback;
    engine::Handle<engine::CanvasGroup> txtShowPlayback;

    // The animation flag "Playing".
    bool playing() const { return playing_; }

    void ASOnClick();
    void SwapLblShowPlayback();
    void SwapLblStopPlayback();
    void HideAllLblPlayback();
    // The 0.1 second wait is shorter than the 0.5 in ASOnClick, so when Setup calls both, the stop
    // sprite is the one that remains.
    void ResetSprites() { StartCoroutine(DelayedSpriteSwap(sprPlay, 0.1f)); }
    engine::Routine DelayedSpriteSwap(engine::SpritePtr sprite, float delay);

protected:
    void OnEnable() override;
    void Update() override;

private:
    // Tracks the look, not the sound; the evaluator flips it back when the sound ends.
    bool playing_ = false;
};

class VR_AudspotIndicator : public SpotIndicator {
public:
    std::string TypeName() const override { return "VR_AudspotIndicator"; }

    content::FPRv2_AudioHotspot my_fpr_as;
    engine::Handle<engine::Text> txtProgLabel;
    engine::Handle<engine::Text> txtStopLabel;
    engine::Handle<VR_AudspotAnimCallback> animCallback;
    engine::Handle<TextOutline> olProgLabel;
    engine::Handle<TextOutline> olStopLabel;
    engine::Handle<VR_AudspotEvaluator> asE;
    bool isVisible = true;

    void Setup(const content::FPRv2_AudioHotspot& record, VR_AudspotEvaluator& evaluator);
    void Teardown() override;
    void SoftToggleVisibility(bool on);
    // True implies that animCallback is set, so callers may use it directly.
    bool IsPlayingLook() const { return animCallback && animCallback->playing(); }

protected:
    void Start() override;
    void Update() override;
};

}  // namespace poi
