/*
 * Finds the eyes' shift by rotating the offset, then subtracting its resting height.
 */
#include "platform/NeckModel.h"

namespace platform {

engine::Vector3 NeckModelPosition(const engine::Quaternion& rotation, float scale, const engine::Vector3& offset) {
    return (rotation * offset - engine::Vector3(0.0f, offset.y, 0.0f)) * scale;
}

}  // namespace platform
