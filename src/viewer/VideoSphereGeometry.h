#pragma once
// The meshes panoramic video is projected onto: a whole sphere and its front
// half, seen from inside. Their texture coordinates are the video's
// equirectangular frame:
//
//   u = longitude / 360, straight ahead (+z) at 0.5, growing to the right
//       (+x) seen from the centre; the seam lies behind (-z), at 0 and 1
//   v = 0 at the bottom pole, 0.5 on the horizon, 1 at the top pole
//
// The half sphere spans longitudes -90..90 (u 0.25..0.75) with the same
// coordinates as the whole one. Triangles are wound clockwise seen from the
// centre, like the sky meshes, so the back-face cull keeps the inside.
#include "engine/Math.h"
#include "engine/Mesh.h"

namespace viewer {

class VideoSphereGeometry {
public:
    static constexpr int kMinLatitudeSegments = 2;
    static constexpr int kMinSphereLongitudeSegments = 3;
    static constexpr int kMinHalfLongitudeSegments = 2;

    // `longitudeSegments` columns around, `latitudeSegments` rows from pole
    // to pole; counts below the minimums are raised to them. Each pole is a
    // fan of one vertex per column (its u the column's middle), so no
    // triangle is degenerate; the seam's column is doubled (u 0 and 1).
    static engine::MeshPtr BuildSphere(float radius, int longitudeSegments, int latitudeSegments);
    static engine::MeshPtr BuildHalfSphere(float radius, int longitudeSegments, int latitudeSegments);

    // The point of a sphere of that radius at texture coordinate (u, v): the
    // convention above, written out once.
    static engine::Vector3 PointAt(float radius, float u, float v);
};

}  // namespace viewer
