#pragma once
// The look-down menu: it opens while the head's pitch lies in a band below
// the line of sight, placed ahead of the user's facing at the height
// verticalOffset + 1.4, follows the head's yaw while open once the head turns
// past its follow window, and closes when the user looks up again. Panels
// close it and switch the component off while they are open. It hangs on
// "Dummy Anchor", made at the head on its first frame.
#include "binding/LobbyNeighbours.h"
#include "device/Neighbours.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"

namespace engine {
class Animator;
class CanvasGroup;
}  // namespace engine

namespace ui {

class VR_Gui_GazeToggledDragMenu : public device::ILookDownMenu, public binding::IDragMenu {
public:
    static constexpr const char* kAnchorName = "Dummy Anchor";

    std::string TypeName() const override { return "VR_Gui_GazeToggledDragMenu"; }

    // Process-wide: the buttons are hidden and take no input (set by the collaboration client).
    static bool isHidden;

    viewer::Link<viewer::CameraRig> VR_CameraRig;
    engine::Handle<engine::CanvasGroup> canvasGroup;
    engine::Handle<engine::CanvasGroup> canvasGroupLayout;
    float triggerAngle = -10.0f;
    float triggerOutMenuOffset = 19.0f;
    float forwardOffset = 2.5f;
    float scrollTriggerAngle = 11.0f;
    float scrollAngle = 0.0f;
    float scrollInterpSpeed = 10.0f;
    bool isMenuOpen = false;
    // Pitch, yaw and roll of the head relative to its start, each in [0, 360).
    engine::Vector3 relativeTurn{0.0f};
    engine::Handle<engine::SceneObject> dummyAnchor;
    float initMenuTriggeredRelativeY = 0.0f;
    engine::Quaternion newRot = engine::Quat::Identity();
    engine::Handle<engine::Animator> anim;

    void CloseMenu() override;
    void SetMenuEnabled(bool enabled) override { SetEnabled(enabled); }

    // device::ILookDownMenu
    float relativeTurn_x() const override { return relativeTurn.x; }
    float verticalOffset() const override { return verticalOffset_; }
    void SetVerticalOffset(float offset) override { verticalOffset_ = offset; }

    // Whether pitch p lies in the opening band of these settings.
    static bool InBand(float pitch, float triggerAngle, float triggerOutMenuOffset);

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    void Open(engine::Transform& centre);
    float verticalOffset_ = -1.0f;
};

}  // namespace ui
