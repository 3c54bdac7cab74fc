/*
 * Eases the pointed-at sub-buttons of a lobby tile along z and turns their clicks into actions on
 * that tile. Awake records the resting and pushed positions, pointer events flip a flag, and
 * Update moves towards whichever position the flag selects. The click handlers reach the tile
 * through a handle and resolve it again between calls, so a tile that goes away midway ends or
 * skips the remaining steps.
 */
#include "ui/VRE_SubButtons.h"

#include <algorithm>

#include "analytics/SegmentIOMaster.h"
#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "ui/VRE_Button.h"
#include "ui/VR_GuiMaster.h"
#include "ui/VR_Gui_DetailPanel.h"
#include "viewer/AudioMaster.h"

namespace ui {

void TrackLobbyEvent(const char* eventName, int index) {
    analytics::Segmentio::Model::Properties properties;
    properties.Put("category", "Interaction").Put("label", "LobbyVRE").Put("value", static_cast<std::int32_t>(index));
    analytics::SegmentIOMaster::getInstance().track(eventName, properties, true);
}

namespace {

void HoverSound() {
    if (auto* audio = viewer::AudioMaster::getInstance()) audio->PlayOnHoverSound();
}
void InteractSound() {
    if (auto* audio = viewer::AudioMaster::getInstance()) audio->PlayOnInteractSound();
}

}  // namespace

void VRE_SlidingSubButton::Awake() {
    rectTran = &engine::RectTransform::Ensure(gameObject());
    startPos = transform().localPosition();
    targetPos = startPos + engine::Vector3(0.0f, 0.0f, kPush);
    cg = GetComponent<engine::CanvasGroup>();
}

// Covers a fraction of the remaining distance per frame, faster on the way out than back. With a
// hovered frame of 0.02 s, k is 0.2, so the offset goes from 0 to -40 and then -72 of -200. The
// clamp makes a hovered frame of 0.1 s or longer land on the goal instead of overshooting.
void VRE_SlidingSubButton::Update() {
    const float dt = engine().frameTime().deltaTime;
    const float k = std::clamp(dt * (isHovering ? 10.0f : 2.0f), 0.0f, 1.0f);
    const engine::Vector3 goal = isHovering ? targetPos : startPos;
    const engine::Vector3 at = transform().localPosition();
    transform().SetLocalPosition(at + (goal - at) * k);
    if (auto* group = cg.get()) group->SetAlpha(isHovering ? kAlphaHover : kAlphaRest);
}

void VRE_SlidingSubButton::OnDisable() {
    transform().SetLocalPosition(startPos);
    if (auto* group = cg.get()) group->SetAlpha(kAlphaRest);
}

void VRE_SlidingSubButton::OnPointerEnter(engine::PointerEventData&) {
    isHovering = true;
    HoverSound();
}

void VRE_SlidingSubButton::OnPointerExit(engine::PointerEventData&) { isHovering = false; }

void VRE_ButtonOpen::OnPointerClick(engine::PointerEventData&) {
    VRE_Button* tile = m_Button.get();
    if (!tile) return;
    const int index = tile->MyIndex;
    TrackLobbyEvent("VREViewPressed", index);
    if (!m_Button) return;
    if (auto* gui = m_Button->guiMaster.get()) gui->LoadVRE(index);
    // The tile is deactivated by name after a delay of 3.0, not at once as Details does.
    if (auto* t = m_Button.get()) t->Invoke("DeactivateButton", 3.0);
    InteractSound();
}

void VRE_ButtonDetails::OnPointerClick(engine::PointerEventData&) {
    engine::Debug::Log("detail click");
    VRE_Button* tile = m_Button.get();
    if (!tile) return;
    // Deactivation precedes opening the panel, hence the second handle check before the tile is
    // passed on by reference.
    tile->DeactivateButton();
    if (!m_Button) return;
    if (auto* panel = m_Button->m_detailPanel.get()) panel->StartVREDetailPanel(*m_Button);
    InteractSound();
}

void VRE_ButtonRetry::OnPointerClick(engine::PointerEventData&) {
    VRE_Button* tile = m_Button.get();
    if (!tile) return;
    TrackLobbyEvent("VRERetryPressed", tile->MyIndex);
    if (auto* t = m_Button.get()) t->RetrySync();
    if (auto* t = m_Button.get()) t->DeactivateButton();
}

}  // namespace ui
