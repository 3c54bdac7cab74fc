/*
 * Opens a menu in front of the user when the head pitches into a set band and closes it when the
 * head leaves that band. Start creates an anchor at the head's position and hangs the menu beneath
 * it. LateUpdate measures the head's turn, opens or closes accordingly, and lets FollowFrame turn
 * the anchor while the menu is open.
 */
#include "ui/VR_Gui_GazeToggledDragMenu.h"

#include <cmath>

#include "engine/Animator.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/Transform.h"
#include "ui/FollowStep.h"
#include "ui/UiGroups.h"

namespace ui {

bool VR_Gui_GazeToggledDragMenu::isHidden = false;

namespace {

void Fire(engine::Animator* anim, const char* trigger) {
    if (anim && anim->HasParameter(trigger)) anim->SetTrigger(trigger);
}

}  // namespace

// Both limits are exclusive and a positive trigger disables the band. With trigger -30 and
// outOffset 50, the pitch must lie between 30 and 80; 180 and above is refused whatever the
// offset.
bool VR_Gui_GazeToggledDragMenu::InBand(float p, float trigger, float outOffset) {
    return trigger <= 0.0f && p < 180.0f && p > -trigger && p < outOffset - trigger;
}

void VR_Gui_GazeToggledDragMenu::Awake() {
    if (!VR_CameraRig) VR_CameraRig = viewer::Link<viewer::CameraRig>::Find(engine());
}

void VR_Gui_GazeToggledDragMenu::Start() {
    viewer::CameraRig* rig = VR_CameraRig.get();
    engine::Transform* centre = rig ? rig->centerEyeAnchor() : nullptr;
    if (centre && !dummyAnchor) {
        engine::SceneObject& anchor = engine().CreateObject(kAnchorName);
        anchor.SetParent(gameObject().parent(), false);
        anchor.transform().SetPosition(centre->position());
        // The head's pitch part only: x and w of its rotation, made a unit
        // rotation again (none left, as for a pure half turn, is no rotation).
        const engine::Quaternion q = centre->rotation();
        const float norm = std::sqrt(q.x * q.x + q.w * q.w);
        anchor.transform().SetRotation(norm > 1e-6f ? engine::Quaternion(q.w / norm, q.x / norm, 0.0f, 0.0f)
                                                    : engine::Quat::Identity());
        dummyAnchor = &anchor;
        gameObject().SetParent(&anchor, true);
    }
    if (!anim) anim = GetComponent<engine::Animator>();
}

void VR_Gui_GazeToggledDragMenu::CloseMenu() {
    if (!isMenuOpen) return;
    Fire(anim.get(), "isClosed");
    isMenuOpen = false;
}

void VR_Gui_GazeToggledDragMenu::Open(engine::Transform& centre) {
    engine::SceneObject* anchorObject = dummyAnchor.get();
    engine::Transform* anchor = anchorObject ? &anchorObject->transform() : nullptr;
    const engine::Quaternion heading = engine::Quat::AngleAxis(YawOfRotation(centre.rotation()), engine::Vec3::Up);
    // The menu is a child of the anchor, so the anchor must turn first; turning it after the menu
    // is placed would swing the menu away from its spot.
    if (anchor) anchor->SetRotation(heading);
    const engine::Vector3 from = anchor ? anchor->position() : centre.position();
    engine::Vector3 pos = from + heading * engine::Vec3::Forward * forwardOffset;
    // The height is fixed at 1.4 plus the vertical offset, whatever height the anchor has.
    pos.y = verticalOffset_ + 1.4f;
    transform().SetPosition(pos);
    const engine::Vector3 along = pos - from;
    if (glm::length(glm::vec2(along.x, along.z)) > 1e-6f) {
        transform().SetRotation(engine::Quat::LookRotation(along, engine::Vec3::Up));
    }
    isMenuOpen = true;
    // The head's yaw at opening is the reference that FollowFrame later receives along with the
    // current yaw.
    initMenuTriggeredRelativeY = relativeTurn.y;
    Fire(anim.get(), "isOpen");
    newRot = anchor ? anchor->rotation() : heading;
}

void VR_Gui_GazeToggledDragMenu::LateUpdate() {
    // The flag is static, so it applies to every such menu, and it is applied before the early
    // returns so that it also takes effect while the menu is closed.
    if (engine::CanvasGroup* layout = canvasGroupLayout.get()) ShowGroup(layout, !isHidden);
    viewer::CameraRig* rig = VR_CameraRig.get();
    relativeTurn = RelativeHeadTurn(rig);
    if (!InBand(relativeTurn.x, triggerAngle, triggerOutMenuOffset)) {
        // This runs on every frame outside the band; CloseMenu returns at once when already
        // closed, so the closing trigger fires once per opening.
        CloseMenu();
        return;
    }
    engine::Transform* centre = rig ? rig->centerEyeAnchor() : nullptr;
    if (!centre) return;
    if (!isMenuOpen) {
        Open(*centre);
        // The opening's own triggers and hooks may have switched the menu off or removed it.
        if (!isActiveAndEnabled()) return;
    }
    if (engine::SceneObject* anchor = dummyAnchor.get()) {
        FollowFrame(anchor->transform(), {initMenuTriggeredRelativeY, scrollAngle, newRot}, scrollTriggerAngle,
                    relativeTurn.y, scrollInterpSpeed, engine().frameTime().smoothDeltaTime);
    }
}

}  // namespace ui
