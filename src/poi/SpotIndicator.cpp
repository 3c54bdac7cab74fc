/*
 * Holds the behaviour common to all markers. CommonSetup wires the click and hover sound and
 * applies label and theme; from then on each frame derives the group's alpha from the two angle
 * fades and the hover flag. Teardown returns the marker to an unused state, and the next setup can
 * follow on the same object.
 */
#include "poi/SpotIndicator.h"

#include "content/Configuration.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "poi/AngleFade.h"
#include "poi/PoiMath.h"
#include "poi/PoiText.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"

namespace poi {

void SpotIndicator::Start() {
    // The pointer reaches the marker through the rig's UI camera (the evaluator
    // gives it to the markers it makes; a marker made otherwise looks it up).
    auto* canvas = gameObject().GetComponent<engine::Canvas>();
    // A camera that is already set is kept, so the rig is searched for only when the canvas has
    // none.
    if (!canvas || canvas->worldCamera) return;
    if (auto rig = viewer::Link<viewer::CameraRig>::Find(engine())) {
        if (engine::Camera* ui = rig->UI_Camera()) canvas->worldCamera = ui;
    }
}

void SpotIndicator::Teardown() {
    myId.clear();
    // A marker can be hidden while the pointer is on it; the reset keeps its next use from
    // starting out hovered.
    isHovering = false;
    if (auto* b = btn.get()) b->onClick.RemoveAllListeners();
}

void SpotIndicator::OnPointerEnter(engine::PointerEventData&) { isHovering = true; }
void SpotIndicator::OnPointerExit(engine::PointerEventData&) { isHovering = false; }

void SpotIndicator::UpdateAlpha() {
    auto* group = cg.get();
    if (!group) return;
    const auto type = content::Configuration::controlType;
    // Under any other control type the alpha keeps its last value.
    if (type != content::Configuration::VRControlType::GAZE &&
        type != content::Configuration::VRControlType::CONTROLLER) {
        return;
    }
    // A fade that is not linked counts as 0.
    const float f1 = angleFade1 ? angleFade1->alpha : 0.0f;
    const float f2 = angleFade2 ? angleFade2->alpha : 0.0f;
    group->SetAlpha(MarkerAlpha(type == content::Configuration::VRControlType::GAZE ? ControlType::GAZE
                                                                                     : ControlType::CONTROLLER,
                                f1, f2, isHovering, minAlpha));
}

// Can run again on a reused marker, since the wiring replaces the previous listeners. The click
// listener is tied to this component's lifetime.
void SpotIndicator::CommonSetup(const std::string& label, const std::string& theme, std::function<bool()> select) {
    if (auto* b = btn.get()) WireClick(*b, lifetime(), std::move(select));
    WireHover(gameObject());
    if (auto* t = txtLabel.get()) {
        t->SetText(CutLabel(label, content::Configuration::HOTSPOT_LABEL_MAX_LENGTH));
    }
    themeIndex_ = ThemeIndex(theme);
    // With too few themes the click, sound and label are already in place; only colours and
    // sprites stay as they were.
    if (static_cast<std::size_t>(themeIndex_) >= themes.size()) return;
    const VRHotspotTheme& look = themes[static_cast<std::size_t>(themeIndex_)];
    if (auto* t = txtLabel.get()) t->color = look.colText;
    if (auto* o = olText.get()) o->effectColor = look.colOutline;
    // A theme without sprites leaves the current picture, so a reused marker may keep the one from
    // its previous setup.
    if (auto* i = imgInner.get(); i && !look.imgInner.empty()) i->sprite = look.imgInner[0];
    if (auto* o = imgOuter.get(); o && !look.imgOuter.empty()) o->sprite = look.imgOuter[0];
}

void VR_HotspotAnimCallback::HSOnClick() {
    auto* anim = gameObject().GetComponent<engine::Animator>();
    if (!anim) return;
    // Clears the other triggers first, so none of them is still set beside Pressed.
    for (const char* t : {"Normal", "Highlighted", "Disabled"}) anim->ResetTrigger(t);
    anim->SetTrigger("Pressed");
}

void VR_HotspotAnimCallback::staahp() {
    if (auto* anim = gameObject().GetComponent<engine::Animator>()) anim->ResetTrigger("Pressed");
}

}  // namespace poi
