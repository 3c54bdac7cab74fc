#pragma once
// Places a world-space panel in front of the user when it opens, by one of
// three modes: in front of the lobby tile nearest to the line of sight,
// straight ahead of the head, or ahead of the head at a fixed height and then
// following the head's yaw (CONSTANT_DRAG). The panel hangs on an anchor at
// the head, "Panel Anchor - <panel name>", made on its first frame (or on the
// first placement, when that comes earlier); following turns the anchor.
#include <cstdint>
#include <vector>

#include "binding/LobbyNeighbours.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"

namespace ui {

class VR_Gui_VRESlideshow;

class VR_Gui_ProjectedPanel : public engine::Component, public binding::IProjectedPanel {
public:
    enum class ProjectionMode : std::int32_t { NEAREST_VRE_FORWARD = 0, LOCKED_Y_FORWARD = 1, CONSTANT_DRAG = 2 };
    static constexpr const char* kAnchorPrefix = "Panel Anchor - ";

    std::string TypeName() const override { return "VR_Gui_ProjectedPanel"; }

    viewer::Link<viewer::CameraRig> VR_CameraRig;
    std::vector<engine::Handle<engine::SceneObject>> targets;
    ProjectionMode projectionMode = ProjectionMode::LOCKED_Y_FORWARD;
    engine::Handle<VR_Gui_VRESlideshow> ss;
    engine::Handle<engine::SceneObject> dummyAnchor;
    // Pitch, yaw and roll of the head relative to start-up, each in [0, 360).
    engine::Vector3 relativeTurn{0.0f};
    bool isMenuOpen = false;
    float initMenuTriggeredRelativeY = 0.0f;
    engine::Quaternion newRot = engine::Quat::Identity();
    float projectedOffset = 1.0f;
    float verticalOffset = -1.0f;
    float scrollTriggerAngle = 11.0f;
    float scrollAngle = 0.0f;
    float scrollInterpSpeed = 10.0f;

    void UpdateProjection(bool menuOpen) override;

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    void EnsureAnchor();
    void PlaceNearestTile(engine::Transform& centre);
    void PlaceLockedForward(viewer::CameraRig& rig, engine::Transform& centre);
    void StartFollowing(viewer::CameraRig& rig, engine::Transform& centre);
    void FaceAwayFrom(const engine::Vector3& eye, const engine::Vector3& upHint);
};

}  // namespace ui
