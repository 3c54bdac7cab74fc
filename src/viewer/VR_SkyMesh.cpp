/*
 * Resets the local position but the world rotation, after the parent's updates.
 */
#include "viewer/VR_SkyMesh.h"

#include "engine/Transform.h"

namespace viewer {

void VR_SkyMesh::LateUpdate() {
    transform().SetLocalPosition(engine::Vec3::Zero);
    transform().SetRotation(engine::Quat::Identity());
}

}  // namespace viewer
