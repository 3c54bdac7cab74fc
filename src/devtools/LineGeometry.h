#pragma once
// Lines as meshes the renderer draws like any other: each segment is two
// crossed quads along it, wound both ways so they show from every side.
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace devtools {

struct LineBuffers {
    std::vector<engine::Vector3> vertices;
    std::vector<std::uint32_t> indices;
};

// Appends the segment a→b, `widthA` wide at a and `widthB` at b. A segment of
// no length adds nothing.
void AppendSegment(LineBuffers& out, const engine::Vector3& a, const engine::Vector3& b, float widthA,
                   float widthB);

}  // namespace devtools
