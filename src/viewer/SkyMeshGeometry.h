#pragma once
// The six-face sky: one mesh of six sub-meshes (front, right, back, left, up,
// down), each a grid of segments x segments cells, either flat (a cube) or
// pushed onto the unit sphere. The faces are wound clockwise seen from the
// centre, so they are visible from inside. No vertex is shared between faces.
#include <cstdint>

#include "engine/Mesh.h"

namespace viewer {

enum class SkyShape : std::int32_t { Sphere = 0, Cube = 1 };

class SkyMeshGeometry {
public:
    static constexpr int kFaceCount = 6;

    // The front face (+Z) alone: (s + 1)^2 vertices, 2 s^2 triangles. A
    // segment count below 1 counts as 1.
    static engine::MeshPtr BuildFrontFace(SkyShape shape, int segments);
    // The six faces combined, sub-mesh i being face i of the table
    // front, right, back, left, up, down.
    static engine::MeshPtr BuildSixFace(SkyShape shape, int segments);
    // The rotation that turns the front face into face i.
    static engine::Quaternion FaceRotation(int face);
};

}  // namespace viewer
