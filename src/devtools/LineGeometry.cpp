/*
 * Builds a line segment as two crossed quads, adding 8 vertices and 24 indices to the buffers.
 * Segments can share one buffer because indices are offset by the vertices already there.
 */
#include "devtools/LineGeometry.h"

#include <cmath>

namespace devtools {

void AppendSegment(LineBuffers& out, const engine::Vector3& a, const engine::Vector3& b, float widthA,
                   float widthB) {
    const engine::Vector3 along = b - a;
    const float length = glm::length(along);
    // The negated test also catches a NaN length, which would pass a plain `length <= 0` check.
    if (!(length > 0.0f) || !std::isfinite(length)) return;
    const engine::Vector3 dir = along / length;
    // Any two directions across the segment.
    engine::Vector3 side = glm::cross(dir, engine::Vec3::Up);
    // A segment running along Up gives a cross product near zero that cannot be normalized, so
    // Right replaces it.
    if (glm::length(side) < 1e-4f) side = glm::cross(dir, engine::Vec3::Right);
    side = glm::normalize(side);
    const engine::Vector3 other = glm::normalize(glm::cross(dir, side));
    for (const engine::Vector3& across : {side, other}) {
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        out.vertices.push_back(a - across * (widthA * 0.5f));
        out.vertices.push_back(a + across * (widthA * 0.5f));
        out.vertices.push_back(b + across * (widthB * 0.5f));
        out.vertices.push_back(b - across * (widthB * 0.5f));
        // The last two triangles repeat the first two in reverse winding. For the second quad of
        // an empty buffer, base is 4 and the indices run from 4 to 7.
        const std::uint32_t quad[12] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
        for (std::uint32_t i : quad) out.indices.push_back(base + i);
    }
}

}  // namespace devtools
