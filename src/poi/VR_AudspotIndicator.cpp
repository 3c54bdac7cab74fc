/*
 * Shows one audio spot as a marker and switches it between its play and stop looks. Setup stores
 * the record, connects the click to the evaluator's ToggleAudspot and applies the theme; the
 * evaluator answers through ASOnClick, which flips the state, the animator and the icon. The
 * labels follow the animator's transitions, and the remaining time is fetched from the evaluator
 * while the play look is on.
 */
#include "poi/VR_AudspotIndicator.h"

#include "content/Configuration.h"
#include "engine/Animator.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "poi/PoiText.h"
#include "poi/VR_AudspotEvaluator.h"

namespace poi {

void VR_AudspotAnimCallback::OnEnable() { playing_ = false; }

// Toggles rather than sets, so callers test the current look first. Old triggers are reset so that
// none still pending competes with "Pressed". The icon shows what the next click does: the stop
// sprite while playing. State and icon change even without an animator.
void VR_AudspotAnimCallback::ASOnClick() {
    engine::Animator* a = anim.get();
    if (a) {
        for (const char* t : {"Normal", "Highlighted", "Disabled"}) a->ResetTrigger(t);
    }
    playing_ = !playing_;
    if (a && a->HasParameter("Playing")) a->SetBool("Playing", playing_);
    StartCoroutine(DelayedSpriteSwap(playing_ ? sprStop : sprPlay, 0.5f));
    if (a) a->SetTrigger("Pressed");
}

// The icon is looked up after the wait, as it may be gone by then. Swaps do not cancel each other,
// so the one that ends last decides the icon.
engine::Routine VR_AudspotAnimCallback::DelayedSpriteSwap(engine::SpritePtr sprite, float delay) {
    co_await engine::WaitForSeconds(delay);
    if (auto* icon = imgInnerIcon.get()) icon->sprite = sprite;
}

void VR_AudspotAnimCallback::SwapLblShowPlayback() {
    if (auto* g = txtStopPlayback.get()) g->SetAlpha(0.0f);
    if (auto* g = txtShowPlayback.get()) g->SetAlpha(1.0f);
}

void VR_AudspotAnimCallback::SwapLblStopPlayback() {
    if (auto* g = txtStopPlayback.get()) g->SetAlpha(1.0f);
    if (auto* g = txtShowPlayback.get()) g->SetAlpha(0.0f);
}

void VR_AudspotAnimCallback::HideAllLblPlayback() {
    if (auto* g = txtStopPlayback.get()) g->SetAlpha(0.0f);
    if (auto* g = txtShowPlayback.get()) g->SetAlpha(0.0f);
}

// Chooses the label by transition name, so renaming a state in the animator breaks the match.
// Transitions not listed leave the labels as they are.
void VR_AudspotAnimCallback::Update() {
    engine::Animator* a = anim.get();
    if (!a || !a->IsInTransition()) return;
    const std::string& name = a->transitionName();
    if (name == "Normal -> ASPlayPulse" || name == "Highlighted -> ASPlayPulse" || name == "ASPulse -> ASPlayPulse") {
        SwapLblShowPlayback();
    } else if (name == "ASPlayPulse -> ASPulse") {
        SwapLblStopPlayback();
    } else if (name == "ASPlayPulse -> Normal" || name == "ASPulse -> Normal" || name == "Highlighted -> Normal") {
        HideAllLblPlayback();
    }
}

void VR_AudspotIndicator::Start() {
    SpotIndicator::Start();
    if (!asE) asE = engine().FindObjectOfType<VR_AudspotEvaluator>();
}

void VR_AudspotIndicator::Setup(const content::FPRv2_AudioHotspot& record, VR_AudspotEvaluator& evaluator) {
    my_fpr_as = record;
    myId = record.id.value_or("");
    engine::Handle<VR_AudspotEvaluator> e(evaluator);
    const content::FPRv2_AudioHotspot copy = my_fpr_as;
    const std::string label = record.label.value_or("");
    if (label.empty()) my_fpr_as.label = std::string();
    // The handler holds a handle and its own record copy: a click after the evaluator is gone does
    // nothing, and Teardown clearing my_fpr_as does not alter it. Passing false marks the click as
    // local, so it is sent to collaborators.
    CommonSetup(label, record.theme.value_or(""), [e, copy] {
        if (auto* ev = e.get()) ev->ToggleAudspot(copy, false);
        return true;
    });
    if (static_cast<std::size_t>(themeIndex_) < themes.size()) {
        const VRHotspotTheme& look = themes[static_cast<std::size_t>(themeIndex_)];
        for (auto* t : {txtProgLabel.get(), txtStopLabel.get()}) {
            if (t) t->color = look.colText;
        }
        for (auto* o : {olProgLabel.get(), olStopLabel.get()}) {
            if (o) o->effectColor = look.colOutline;
        }
        // Must come before ResetSprites, which hands over the current sprPlay. A theme with fewer
        // than two inner images leaves the remaining sprites unchanged.
        if (auto* cb = animCallback.get()) {
            if (!look.imgInner.empty()) cb->sprPlay = look.imgInner[0];
            if (look.imgInner.size() > 1) cb->sprStop = look.imgInner[1];
        }
    }
    if (auto* cb = animCallback.get()) {
        cb->HideAllLblPlayback();
        cb->ResetSprites();
    }
    // The spot may already be playing when its marker is set up, so the look is brought into line
    // without starting the sound again.
    if (evaluator.isAnyPlaying() && evaluator.curASId == record.id.value_or("")) {
        if (auto* cb = animCallback.get()) {
            cb->ASOnClick();
            cb->SwapLblShowPlayback();
        }
    }
}

void VR_AudspotIndicator::Teardown() {
    SpotIndicator::Teardown();
    my_fpr_as.id.reset();
    my_fpr_as.assetId.reset();
}

// Hiding sets the alpha to zero at once because Update then skips UpdateAlpha; showing leaves the
// alpha to UpdateAlpha.
void VR_AudspotIndicator::SoftToggleVisibility(bool on) {
    isVisible = on;
    if (auto* group = cg.get()) {
        group->blocksRaycasts = on;
        if (!on) group->SetAlpha(0.0f);
    }
}

void VR_AudspotIndicator::Update() {
    if (IsPlayingLook()) {
        VR_AudspotEvaluator* e = asE ? asE.get() : nullptr;
        if (auto* t = txtProgLabel.get(); t && e) t->SetText(e->GetAudspotPlaybackProgress());
    }
    if (!isVisible) return;
    UpdateAlpha();
}

}  // namespace poi
