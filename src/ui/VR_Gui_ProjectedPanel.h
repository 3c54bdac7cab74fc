#pragma once
// Places a world-space panel in front of the user when it opens, by one of
// three modes: in front of the lobby tile nearest to the line of sight,
// straight ahead of the head, or ahead of the head at a fixed height
// (CONSTANT_DRAG, placed once per opening).
#include <cstdint>

#include "binding/LobbyNeighbours.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"

namespace ui {

class VR_Gui_VRESlideshow;

class VR_Gui_ProjectedPanel : public engine::Component, public binding::IProjectedPanel {
public:
    enum class ProjectionMode : std::int32_t { NEAREST_VRE_FORWARD = 0, LOCKED_Y_FORWARD = 1, CONSTANT_DRAG = 2 };

    std::string TypeName() const override { return "VR_Gui_ProjectedPanel"; }

    viewer::Link<viewer::CameraRig> VR_CameraRig;
    ProjectionMode projectionMode = ProjectionMode::LOCKED_Y_FORWARD;
    engine::Handle<VR_Gui_VRESlideshow> ss;
    bool isMenuOpen = false;
    float projectedOffset = 1.0f;
    float verticalOffset = -1.0f;

    void UpdateProjection(bool menuOpen) override;

protected:
    void Awake() override;

private:
    void FaceAwayFrom(const engine::Vector3& eye, const engine::Vector3& upHint);
};

}  // namespace ui
