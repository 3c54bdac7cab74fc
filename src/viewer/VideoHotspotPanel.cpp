/*
 * Shows the playback controls when the pointer enters the panel over a playing video, and hides
 * them through a delayed check. Leaving the panel or clicking a control schedules that check, and
 * the isHovering flags of the two controls decide whether it hides the group or leaves it up.
 */
#include "viewer/VideoHotspotPanel.h"

#include "engine/Debug.h"
#include "engine/MethodRegistry.h"
#include "ui/UiGroups.h"
#include "viewer/VideoHotspotPlayer.h"

namespace viewer {

// The Invoke calls below look the method up by this name.
ZIRKO_METHOD(VideoHotspotPanel, DeactivateButton);

void VideoHotspotPanel::OnPointerEnter(engine::PointerEventData& /*eventData*/) {
    engine::Debug::Log("VodSpotPanel:OnPointerEnter");
    const engine::CanvasGroup* play = cgPlay.get();
    // Exactly 0 only while the video plays (the overlay keeps 0.01 while nothing is loaded).
    if (!isActive && play && play->alpha() == 0.0f) {
        isHovering = true;
        isActive = true;
        ui::ShowGroup(cgPlaybackControl.get(), true);
    }
}

void VideoHotspotPanel::OnPointerExit(engine::PointerEventData& /*eventData*/) {
    engine::Debug::Log("VodSpotPanel:OnPointerExit");
    Invoke("DeactivateButton", kDeactivateDelay);
    isHovering = false;
}

// Runs after the delay so that a control's enter event can come in first. With the pointer on a
// control, isActive stays true and the group stays shown.
void VideoHotspotPanel::DeactivateButton() {
    const bool onPause = btnPause && btnPause->isHovering;
    const bool onReplay = btnReplay && btnReplay->isHovering;
    if (onPause || onReplay) return;
    isActive = false;
    ui::ShowGroup(cgPlaybackControl.get(), false);
}

void VideoHotspotBtn::OnPointerClick(engine::PointerEventData& /*eventData*/) {
    engine::Debug::Log(TypeName() + ":OnPointerClick");
    // This group goes at once, without waiting for the delayed check, which then resets the
    // panel's isActive unless a control still counts as hovered.
    if (engine::CanvasGroup* group = cg.get()) {
        group->SetAlpha(0.0f);
        group->interactable = false;
        group->blocksRaycasts = false;
    }
    if (auto* player = vsPlayer.get()) Act(*player);
    if (auto* panel = vsPanel.get()) panel->Invoke("DeactivateButton", VideoHotspotPanel::kDeactivateDelay);
}

void VideoHotspotBtn::OnPointerEnter(engine::PointerEventData& /*eventData*/) {
    engine::Debug::Log(TypeName() + ":OnPointerEnter");
    isHovering = true;
}

void VideoHotspotBtn::OnPointerExit(engine::PointerEventData& /*eventData*/) {
    engine::Debug::Log(TypeName() + ":OnPointerExit");
    isHovering = false;
}

void VideoHotspotBtnPause::Act(VideoHotspotPlayer& player) { player.PauseVid(); }

void VideoHotspotBtnReplay::Act(VideoHotspotPlayer& player) { player.ReplayVid(); }

}  // namespace viewer
