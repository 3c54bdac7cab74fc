/*
 * Builds the camera's matrices and tests its layer mask.
 */
#include "render/RenderCamera.h"

#include <glm/gtc/matrix_transform.hpp>

namespace render {

bool RenderCamera::SeesLayer(int layer) const {
    // Shifting a 32-bit mask by 32 or more is undefined, so layers outside 0 to 31 are never seen.
    if (layer < 0 || layer > 31) return false;
    return ((cullingMask >> static_cast<unsigned>(layer)) & 1u) != 0;
}

glm::mat4 RenderCamera::ViewMatrix() const {
    glm::mat4 world = ModelMatrix(position, rotation);
    glm::mat4 flipZ = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
    // The flip applies last: a point 3 units ahead of the camera has z = 3 after the inverse and
    // -3 after the flip, where GL looks.
    return flipZ * glm::inverse(world);
}

glm::mat4 RenderCamera::ProjectionMatrix() const {
    return glm::frustum(-fov.left * nearClip, fov.right * nearClip, -fov.bottom * nearClip, fov.top * nearClip,
                        nearClip, farClip);
}

glm::mat4 ModelMatrix(const engine::Vector3& position, const engine::Quaternion& rotation,
                      const engine::Vector3& scale) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m = m * glm::mat4_cast(rotation);
    return glm::scale(m, scale);
}

}  // namespace render
