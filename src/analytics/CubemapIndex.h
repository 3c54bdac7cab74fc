#pragma once
// The pixel a gaze hit on the left sky mesh falls on: the mesh has six faces
// in mesh order, 1152 triangles each, with texture coordinates running 0 to 1
// over each face; the index numbers the pixels of the six face images.
#include <cstdint>

namespace analytics {

class CubemapIndex {
public:
    static constexpr int kTrianglesPerFace = 1152;
    static constexpr int kResolution = 1536;

    // x + R·(y + R·faceCode); -1 when u or v is not finite.
    static std::int32_t FromHit(int triangleIndex, float u, float v, int resolution = kResolution);
    // The face image code of mesh face k (5, 0, 4, 1, 2, 3), -1 beyond the sixth.
    static int FaceCode(int meshFace);
};

}  // namespace analytics
