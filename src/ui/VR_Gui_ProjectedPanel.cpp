#include "ui/VR_Gui_ProjectedPanel.h"

#include <limits>

#include "engine/Engine.h"
#include "engine/Transform.h"
#include "ui/VR_Gui_VRESlideshow.h"

namespace ui {

namespace {

float HeadingOf(const engine::Quaternion& q) { return engine::YawOf(q * engine::Vec3::Forward); }

}  // namespace

void VR_Gui_ProjectedPanel::Awake() {
    if (!VR_CameraRig) VR_CameraRig = viewer::Link<viewer::CameraRig>::Find(engine());
    ss = engine().FindObjectOfType<VR_Gui_VRESlideshow>();
}

void VR_Gui_ProjectedPanel::FaceAwayFrom(const engine::Vector3& eye, const engine::Vector3& upHint) {
    const engine::Vector3 along = transform().position() - eye;
    if (glm::length(along) < 1e-6f) return;
    transform().SetRotation(engine::Quat::LookRotation(along, upHint));
}

void VR_Gui_ProjectedPanel::UpdateProjection(bool menuOpen) {
    viewer::CameraRig* rig = VR_CameraRig.get();
    engine::Transform* centrePtr = rig ? rig->centerEyeAnchor() : nullptr;
    if (!centrePtr) return;
    engine::Transform& centre = *centrePtr;
    switch (projectionMode) {
        case ProjectionMode::NEAREST_VRE_FORWARD: {
            VR_Gui_VRESlideshow* carousel = ss.get();
            if (!carousel) return;
            const engine::Vector3 probe = centre.position() + centre.forward() * 5.0f;
            engine::SceneObject* nearest = nullptr;
            float best = std::numeric_limits<float>::max();
            for (engine::SceneObject* tile : carousel->tiles()) {
                const float d = glm::length(tile->transform().position() - probe);
                if (d < best) {
                    best = d;
                    nearest = tile;
                }
            }
            if (!nearest) return;
            transform().SetPosition(nearest->transform().position() -
                                    nearest->transform().forward() * projectedOffset);
            FaceAwayFrom(centre.position(), transform().up());
            return;
        }
        case ProjectionMode::LOCKED_Y_FORWARD: {
            engine::Transform* root = rig->prefabTransform();
            engine::Transform* head = rig->headPose();
            if (!root || !head) return;
            const engine::Vector3 dir =
                engine::Quat::Euler(0.0f, HeadingOf(rig->headPoseOrientation()), 0.0f) * root->forward();
            transform().SetPosition(head->position() + dir * projectedOffset);
            FaceAwayFrom(centre.position(), transform().up());
            return;
        }
        case ProjectionMode::CONSTANT_DRAG: {
            if (!menuOpen) {
                isMenuOpen = false;
                return;
            }
            if (isMenuOpen) return;
            const engine::Quaternion heading = engine::Quat::Euler(0.0f, HeadingOf(centre.rotation()), 0.0f);
            const engine::Vector3 anchor = centre.position();
            engine::Vector3 p = anchor + heading * engine::Vec3::Forward * projectedOffset;
            p.y = verticalOffset + 1.4f;
            transform().SetPosition(p);
            FaceAwayFrom(anchor, engine::Vec3::Up);
            isMenuOpen = true;
            return;
        }
    }
}

}  // namespace ui
