#include "ui/VR_Gui_GazeToggledDragMenu.h"

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Transform.h"

namespace ui {

void VR_Gui_GazeToggledDragMenu::Awake() {
    if (!VR_CameraRig) VR_CameraRig = viewer::Link<viewer::CameraRig>::Find(engine());
}

engine::Animator* VR_Gui_GazeToggledDragMenu::animator() const { return GetComponent<engine::Animator>(); }

void VR_Gui_GazeToggledDragMenu::CloseMenu() {
    if (!isMenuOpen) return;
    if (auto* anim = animator(); anim && anim->HasParameter("isClosed")) anim->SetTrigger("isClosed");
    isMenuOpen = false;
}

void VR_Gui_GazeToggledDragMenu::LateUpdate() {
    viewer::CameraRig* rig = VR_CameraRig.get();
    engine::Transform* centrePtr = rig ? rig->centerEyeAnchor() : nullptr;
    if (!centrePtr) return;
    relativeTurn = engine::Quat::EulerAngles(rig->headPoseOrientation() * rig->headPoseInitialOrientation());
    const float p = relativeTurn.x;
    const bool inBand = triggerAngle <= 0.0f && p < 180.0f && p > -triggerAngle && p < triggerOutMenuOffset - triggerAngle;
    if (!inBand) {
        CloseMenu();
        return;
    }
    if (isMenuOpen) return;
    engine::Transform& centre = *centrePtr;
    const float yaw = engine::YawOf(centre.rotation() * engine::Vec3::Forward);
    const engine::Vector3 anchor = centre.position();
    engine::Vector3 pos = anchor + engine::Quat::Euler(0.0f, yaw, 0.0f) * engine::Vec3::Forward * forwardOffset;
    pos.y = verticalOffset_ + 1.4f;
    transform().SetPosition(pos);
    const engine::Vector3 along = pos - anchor;
    if (glm::length(along) > 1e-6f) transform().SetRotation(engine::Quat::LookRotation(along, engine::Vec3::Up));
    isMenuOpen = true;
    if (auto* anim = animator(); anim && anim->HasParameter("isOpen")) anim->SetTrigger("isOpen");
}

}  // namespace ui
