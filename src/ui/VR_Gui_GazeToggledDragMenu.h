#pragma once
// The look-down menu: it opens while the head's pitch lies in a band below
// the line of sight, placed ahead of the user's facing at the height
// verticalOffset + 1.4, and closes when the user looks up again. Panels close
// it and switch the component off while they are open.
#include "binding/LobbyNeighbours.h"
#include "device/Neighbours.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"

namespace engine {
class Animator;
}

namespace ui {

class VR_Gui_GazeToggledDragMenu : public device::ILookDownMenu, public binding::IDragMenu {
public:
    std::string TypeName() const override { return "VR_Gui_GazeToggledDragMenu"; }

    // The menu's buttons are hidden and take no input while set (the room's "allow_nav").
    static inline bool isHidden = false;

    viewer::Link<viewer::CameraRig> VR_CameraRig;
    float triggerAngle = -10.0f;
    float triggerOutMenuOffset = 19.0f;
    float forwardOffset = 2.5f;
    float scrollTriggerAngle = 11.0f;
    bool isMenuOpen = false;
    // Pitch, yaw and roll of the head relative to its start, each in [0, 360).
    engine::Vector3 relativeTurn{0.0f};

    void CloseMenu() override;
    void SetMenuEnabled(bool enabled) override { SetEnabled(enabled); }

    // device::ILookDownMenu
    float relativeTurn_x() const override { return relativeTurn.x; }
    float verticalOffset() const override { return verticalOffset_; }
    void SetVerticalOffset(float offset) override { verticalOffset_ = offset; }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    engine::Animator* animator() const;
    float verticalOffset_ = -1.0f;
};

}  // namespace ui
