/*
 * Positions and turns a panel when UpdateProjection is called, by the placement its projection
 * mode selects. Two modes place the panel afresh on each call; CONSTANT_DRAG places it once per
 * opening and then lets LateUpdate turn the anchor it hangs on. Without the rig's eye anchor no
 * placement happens. isMenuOpen links the two halves: StartFollowing sets it, a CONSTANT_DRAG call
 * with menuOpen false clears it, and LateUpdate follows only while it holds.
 */
#include "ui/VR_Gui_ProjectedPanel.h"

#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/Transform.h"
#include "ui/FollowStep.h"
#include "ui/VR_Gui_VRESlideshow.h"

namespace ui {

namespace {

bool Finite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void VR_Gui_ProjectedPanel::Awake() {
    if (!VR_CameraRig) VR_CameraRig = viewer::Link<viewer::CameraRig>::Find(engine());
    if (!ss) ss = engine().FindObjectOfType<VR_Gui_VRESlideshow>(true);
}

void VR_Gui_ProjectedPanel::Start() { EnsureAnchor(); }

// Does nothing once the anchor exists, and leaves the work to a later call while the rig has no
// eye anchor. The anchor must take over the panel's parent before the panel moves under it,
// because afterwards parent() would be the anchor itself.
void VR_Gui_ProjectedPanel::EnsureAnchor() {
    if (dummyAnchor) return;
    viewer::CameraRig* rig = VR_CameraRig.get();
    engine::Transform* centre = rig ? rig->centerEyeAnchor() : nullptr;
    if (!centre) return;
    engine::SceneObject& anchor = engine().CreateObject(kAnchorPrefix + gameObject().name());
    anchor.SetParent(gameObject().parent(), false);
    anchor.transform().SetPosition(centre->position());
    anchor.transform().SetRotation(engine::Quat::Identity());
    dummyAnchor = &anchor;
    gameObject().SetParent(&anchor, true);
}

// The panel's forward axis points from the eye through the panel, not back at the eye. The length
// test precedes normalize, which would divide by zero; the finite test catches NaN, for which a
// less-than comparison is false.
void VR_Gui_ProjectedPanel::FaceAwayFrom(const engine::Vector3& eye, const engine::Vector3& upHint) {
    const engine::Vector3 along = transform().position() - eye;
    // Along nothing, or straight along the up hint, there is no facing: keep the one there is.
    if (glm::length(along) < 1e-6f || !Finite(along)) return;
    if (glm::length(glm::cross(glm::normalize(along), engine::Vec3::Normalized(upHint))) < 1e-6f) return;
    transform().SetRotation(engine::Quat::LookRotation(along, upHint));
}

void VR_Gui_ProjectedPanel::PlaceNearestTile(engine::Transform& centre) {
    targets.clear();
    if (auto* carousel = ss.get()) {
        for (engine::SceneObject* tile : carousel->tiles()) targets.emplace_back(tile);
    }
    // Tiles are measured from a point 5 units ahead of the eye, not from the head itself. On equal
    // distances the earlier tile wins.
    const engine::Vector3 probe = centre.position() + centre.forward() * 5.0f;
    engine::SceneObject* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const auto& target : targets) {
        engine::SceneObject* tile = target.get();
        if (!tile) continue;
        const float d = glm::length(tile->transform().position() - probe);
        if (d < best) {
            best = d;
            nearest = tile;
        }
    }
    if (!nearest) return;
    transform().SetPosition(nearest->transform().position() - nearest->transform().forward() * projectedOffset);
    FaceAwayFrom(centre.position(), transform().up());
}

// Only the head's yaw is used, so looking up or down leaves the panel at head height,
// projectedOffset away.
void VR_Gui_ProjectedPanel::PlaceLockedForward(viewer::CameraRig& rig, engine::Transform& centre) {
    engine::Transform* head = rig.headPose();
    if (!head) return;
    // The head's world orientation already holds the heading the rig's root
    // was turned to (a render's starting direction): turning the root's
    // forward by it as well would count that heading twice and put the panel
    // anywhere, behind the user for a half turn.
    const engine::Vector3 dir =
        engine::Quat::AngleAxis(YawOfRotation(rig.headPoseOrientation()), engine::Vec3::Up) * engine::Vec3::Forward;
    transform().SetPosition(head->position() + dir * projectedOffset);
    FaceAwayFrom(centre.position(), transform().up());
}

// The anchor turns before the panel is placed, because a parent's turn carries its child along.
// Distance is measured from the anchor, which keeps the panel on a circle round it when the anchor
// turns later. The height is absolute: a verticalOffset of -1 gives y = 0.4.
void VR_Gui_ProjectedPanel::StartFollowing(viewer::CameraRig& rig, engine::Transform& centre) {
    engine::Transform* anchor = dummyAnchor ? &dummyAnchor->transform() : nullptr;
    const engine::Quaternion heading = engine::Quat::AngleAxis(YawOfRotation(centre.rotation()), engine::Vec3::Up);
    if (anchor) anchor->SetRotation(heading);
    const engine::Vector3 from = anchor ? anchor->position() : centre.position();
    engine::Vector3 p = from + heading * engine::Vec3::Forward * projectedOffset;
    p.y = verticalOffset + 1.4f;
    transform().SetPosition(p);
    FaceAwayFrom(from, engine::Vec3::Up);
    // The head's yaw at opening becomes the reference that LateUpdate hands to FollowFrame.
    relativeTurn = RelativeHeadTurn(&rig);
    initMenuTriggeredRelativeY = relativeTurn.y;
    isMenuOpen = true;
    newRot = anchor ? anchor->rotation() : heading;
}

void VR_Gui_ProjectedPanel::UpdateProjection(bool menuOpen) {
    EnsureAnchor();
    viewer::CameraRig* rig = VR_CameraRig.get();
    engine::Transform* centre = rig ? rig->centerEyeAnchor() : nullptr;
    if (!centre) return;
    switch (projectionMode) {
        case ProjectionMode::NEAREST_VRE_FORWARD: {
            VR_Gui_VRESlideshow* carousel = ss.get();
            // Without a tile to stand before, the panel goes straight ahead.
            if (carousel && !carousel->tiles().empty()) {
                PlaceNearestTile(*centre);
            } else {
                PlaceLockedForward(*rig, *centre);
            }
            return;
        }
        case ProjectionMode::LOCKED_Y_FORWARD: PlaceLockedForward(*rig, *centre); return;
        // The other modes ignore menuOpen; here false ends the following, and repeated true calls
        // leave an open panel where it is.
        case ProjectionMode::CONSTANT_DRAG:
            if (!menuOpen) {
                isMenuOpen = false;
                return;
            }
            if (!isMenuOpen) StartFollowing(*rig, *centre);
            return;
    }
}

void VR_Gui_ProjectedPanel::LateUpdate() {
    viewer::CameraRig* rig = VR_CameraRig.get();
    relativeTurn = RelativeHeadTurn(rig);
    if (!isMenuOpen) return;
    engine::SceneObject* anchor = dummyAnchor.get();
    if (!anchor) return;
    FollowFrame(anchor->transform(), {initMenuTriggeredRelativeY, scrollAngle, newRot}, scrollTriggerAngle,
                relativeTurn.y, scrollInterpSpeed, engine().frameTime().smoothDeltaTime);
}

}  // namespace ui
