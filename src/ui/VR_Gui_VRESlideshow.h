#pragma once
// The lobby carousel: tiles made from the template "Canvas_VRE_Button_v4_CB",
// one per slot, standing on a horizontal arc in front of the user and facing
// them, all under one parent "VRE_Slideshow" that the navigation actions turn.
// Tile i shows experience i of the catalogue's list.
#include <cstdint>
#include <vector>

#include "binding/LobbyNeighbours.h"
#include "device/Neighbours.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"

namespace viewer {
class VR_SceneMaster;
}

namespace ui {

class VR_Gui_VRESlideshow : public device::ICarousel, public binding::ICarousel {
public:
    static constexpr const char* kTemplateName = "Canvas_VRE_Button_v4_CB";
    static constexpr const char* kParentName = "VRE_Slideshow";

    std::string TypeName() const override { return "VR_Gui_VRESlideshow"; }

    engine::Handle<viewer::VR_SceneMaster> sceneMaster;
    viewer::Link<viewer::CameraRig> sdkWrapper;
    std::vector<engine::Handle<engine::SceneObject>> VRE_Buttons;
    float distanceFromOrigin = 5.0f;
    float heightOffset = 1.4f;
    std::int32_t degreesOfSeparation = 35;
    float currentAngle = 0.0f;

    // device::ICarousel
    int buttonsQuantity() const override { return buttonsQuantity_; }
    int offset() const override { return offset_; }
    void GoFirst() override;
    void GoLeft() override;
    void GoRight() override;
    float GetOffsetTargetAngle() const override;
    std::vector<engine::SceneObject*> tiles() const override;
    engine::SceneObject* slideshowParent() const override { return slideshowParent_.get(); }

    void SetButtonsQuantity(int quantity) override { buttonsQuantity_ = quantity; }
    void SetOffset(int value) { offset_ = value; }
    // The tile objects, in slot order.
    std::vector<engine::SceneObject*> pVRE_Buttons() const { return tiles(); }

    void UpdateButtonsPositions();
    void UpdateButtonsList();
    void RefreshButtons();
    engine::Vector3 GetButtonPositionAtVREIndex(std::int32_t idx) const;
    engine::Vector3 GetVector3FromAngle(float theAngle) const;
    void OffsetButtonRotation(engine::Transform& tile) const;
    // The yaw of slot 0 for n tiles `separation` degrees apart.
    static int StartAngle(int n, int separation);

protected:
    void Start() override;

private:
    void InitializeSideShow();
    engine::Vector3 CameraPosition() const;

    engine::Handle<engine::SceneObject> slideshowParent_;
    int buttonsQuantity_ = 5;
    int offset_ = 0;
    bool initialized_ = false;
};

}  // namespace ui
