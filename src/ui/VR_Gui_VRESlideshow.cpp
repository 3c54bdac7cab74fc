/*
 * Builds a row of tiles, lays them on an arc around the camera rig and keeps an offset that
 * selects the slot to face. UpdateButtonsPositions is the main path: it calls UpdateButtonsList
 * when the tile count differs from the wanted quantity, then places and turns each tile. The arc
 * follows the parent's current yaw, and GetOffsetTargetAngle gives the yaw that brings the
 * selected slot to the front. The list and position updates set up the rig and parent themselves,
 * so they don't depend on Start having run.
 */
#include "ui/VR_Gui_VRESlideshow.h"

#include <cmath>
#include <stdexcept>

#include "device/VR_TouchNavMaster.h"
#include "engine/Debug.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Transform.h"
#include "ui/VRE_Button.h"
#include "viewer/VR_SceneMaster.h"

namespace ui {

void VR_Gui_VRESlideshow::Start() { InitializeSideShow(); }

// Reached from Start and from both updates, whichever comes first; the flag keeps a second call
// from creating another parent.
void VR_Gui_VRESlideshow::InitializeSideShow() {
    if (initialized_) return;
    initialized_ = true;
    if (engine::SceneObject* scripts = engine().Find(viewer::VR_SceneMaster::kObjectName)) {
        sceneMaster = scripts->GetComponent<viewer::VR_SceneMaster>();
        // A rig set beforehand wins, then the scene master's, and only then the search below.
        if (auto* sm = sceneMaster.get(); sm && !sdkWrapper) sdkWrapper = sm->VR_CameraRig;
    }
    if (!sdkWrapper) sdkWrapper = viewer::Link<viewer::CameraRig>::Find(engine());
    engine::SceneObject& parent = engine().CreateObject(kParentName);
    if (engine::SceneObject* uiRoot = engine().Find("UI")) parent.SetParent(uiRoot, true);
    slideshowParent_ = &parent;
}

engine::Vector3 VR_Gui_VRESlideshow::CameraPosition() const {
    auto* rig = sdkWrapper.get();
    // The rig's own object stands on the floor below the eyes; its active
    // sub-rig is raised to eye height, which would lift every tile twice.
    if (auto* component = dynamic_cast<engine::Component*>(rig)) return component->transform().position();
    // A rig that is no component answers with its prefab transform; with neither, the arc is
    // centred on the world origin.
    engine::Transform* root = rig ? rig->prefabTransform() : nullptr;
    return root ? root->position() : engine::Vec3::Zero;
}

void VR_Gui_VRESlideshow::GoFirst() { offset_ = 0; }
// Left raises the offset and right lowers it, both stopping at the ends: five tiles allow 0 to 4.
void VR_Gui_VRESlideshow::GoLeft() {
    if (offset_ + 1 < buttonsQuantity_) ++offset_;
}
void VR_Gui_VRESlideshow::GoRight() {
    if (offset_ - 1 >= 0) --offset_;
}

// Centres the row on yaw 0 in whole degrees: 5 tiles at 35 give 17 - 87 = -70, so the slots stand
// at -70, -35, 0, 35 and 70.
int VR_Gui_VRESlideshow::StartAngle(int n, int separation) { return separation / 2 - (n * separation) / 2; }

// Mirrors the yaw of slot offset_, so that parent yaw and slot yaw cancel out. With 5 tiles at 35,
// offset 0 gives 4 * 35 - 70 = 70 against slot 0 at -70. Integer halves can leave one degree: 4
// tiles give 52 against -53.
float VR_Gui_VRESlideshow::GetOffsetTargetAngle() const {
    const int n = buttonsQuantity_;
    const int s = degreesOfSeparation;
    return static_cast<float>((n - 1 - offset_) * s + StartAngle(n, s));
}

std::vector<engine::SceneObject*> VR_Gui_VRESlideshow::tiles() const {
    std::vector<engine::SceneObject*> out;
    out.reserve(VRE_Buttons.size());
    for (const auto& tile : VRE_Buttons) {
        if (auto* t = tile.get()) out.push_back(t);
    }
    return out;
}

engine::Vector3 VR_Gui_VRESlideshow::GetVector3FromAngle(float theAngle) const {
    const float parentYaw = slideshowParent_ ? slideshowParent_->transform().eulerAngles().y : 0.0f;
    // Turns a yaw, counted from +z towards +x, into the angle cos and sin need: a total yaw of 0
    // gives (0, 0, 1), 90 gives (1, 0, 0). The parent's yaw is added to the tile's, so new
    // positions agree with a parent already turned.
    const float r = (90.0f - parentYaw - theAngle) * 3.1415927f / 180.0f;
    return {std::cos(r), 0.0f, std::sin(r)};
}

void VR_Gui_VRESlideshow::OffsetButtonRotation(engine::Transform& tile) const {
    tile.LookAt(CameraPosition(), engine::Vec3::Up);
    // LookAt aims the tile at the camera; the half turn points it the same way as the user looks.
    // Clearing x afterwards keeps it upright although it hangs above or below the camera.
    tile.Rotate(engine::Vector3(0.0f, 180.0f, 0.0f));
    engine::Vector3 e = tile.eulerAngles();
    e.x = 0.0f;
    tile.SetEulerAngles(e);
}

void VR_Gui_VRESlideshow::UpdateButtonsList() {
    InitializeSideShow();
    if (buttonsQuantity_ <= 0) buttonsQuantity_ = 1;
    // Handles of destroyed tiles go first, so that the counts below are of living tiles.
    std::erase_if(VRE_Buttons, [](const auto& tile) { return !tile; });
    while (static_cast<int>(VRE_Buttons.size()) < buttonsQuantity_) {
        engine::SceneObject* tile = engine().Instantiate(kTemplateName);
        if (!tile) break;  // the template is missing: warned by the engine
        const int slot = static_cast<int>(VRE_Buttons.size());
        VRE_Buttons.emplace_back(tile);
        // Every tile's canvas takes its pointer rays from the rig's UI camera.
        if (auto* canvas = tile->GetComponent<engine::Canvas>()) {
            if (auto* rig = sdkWrapper.get()) canvas->worldCamera = rig->UI_Camera();
        }
        tile->SetParent(slideshowParent_.get(), true);
        if (engine::SceneObject* child = tile->FindChild(VRE_Button::kObjectName)) {
            if (auto* button = child->GetComponent<VRE_Button>()) {
                button->MyIndex = slot;
                button->InitiaizeVREButton();
            }
        }
    }
    // Surplus tiles leave from the back, so the remaining ones keep their slots.
    while (static_cast<int>(VRE_Buttons.size()) > buttonsQuantity_) {
        if (auto* tile = VRE_Buttons.back().get()) engine().Destroy(*tile);
        VRE_Buttons.pop_back();
    }
    // Shrinking from 5 tiles to 3 brings an offset of 4 down to 2, the last slot.
    if (offset_ > buttonsQuantity_ - 1) offset_ = buttonsQuantity_ - 1;
    if (auto* nav = engine().FindObjectOfType<device::VR_TouchNavMaster>()) nav->StopRotator();
}

void VR_Gui_VRESlideshow::UpdateButtonsPositions() {
    InitializeSideShow();
    int n = static_cast<int>(VRE_Buttons.size());
    if (n != buttonsQuantity_) {
        UpdateButtonsList();
        n = buttonsQuantity_;
    }
    const int s = degreesOfSeparation;
    currentAngle = static_cast<float>(StartAngle(n, s));
    if (n < 1) return;
    const engine::Vector3 centre = CameraPosition();
    // Both bounds are needed: a missing template leaves fewer tiles than the quantity asks for.
    for (int i = 0; i < buttonsQuantity_ && i < static_cast<int>(VRE_Buttons.size()); ++i) {
        engine::SceneObject* tile = VRE_Buttons[static_cast<std::size_t>(i)].get();
        if (!tile) continue;
        engine::Transform& t = tile->transform();
        t.SetPosition(centre + GetVector3FromAngle(currentAngle) * distanceFromOrigin);
        if (heightOffset != 0.0f) t.SetPosition(t.position() + t.up() * heightOffset);
        currentAngle += static_cast<float>(s);
        // Must follow the placement, since the facing is worked out from the tile's position.
        OffsetButtonRotation(t);
    }
}

void VR_Gui_VRESlideshow::RefreshButtons() {
    for (engine::SceneObject* tile : tiles()) {
        engine::SceneObject* child = tile->FindChild(VRE_Button::kObjectName);
        auto* button = child ? child->GetComponent<VRE_Button>() : nullptr;
        if (!button) continue;
        // The flag is up only during the StartCoroutine call, so whatever the routine reads after
        // that call has returned sees it down again.
        button->thumbsDownloaded = true;
        StartCoroutine(button->PopulateVREButtonThumbnail());
        button->thumbsDownloaded = false;
    }
}

engine::Vector3 VR_Gui_VRESlideshow::GetButtonPositionAtVREIndex(std::int32_t idx) const {
    try {
        for (engine::SceneObject* tile : tiles()) {
            engine::SceneObject* child = tile->FindChild(VRE_Button::kObjectName);
            auto* button = child ? child->GetComponent<VRE_Button>() : nullptr;
            if (!button) throw std::runtime_error("tile " + tile->name() + " has no " + VRE_Button::kObjectName);
            if (button->MyIndex == idx) return tile->transform().position();
        }
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("GetButtonPositionAtVREIndex: ") + e.what());
    }
    // Reached when no tile carries the index, and also after a tile without its button has ended
    // the search with a warning.
    return {0.0f, 0.0f, 5.0f};
}

}  // namespace ui
