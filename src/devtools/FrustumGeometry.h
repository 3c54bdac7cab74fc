#pragma once
// A camera's frustum planes and the common point of three planes. A plane is
// a normal n and a distance d with n·x + d = 0; the normals point into the
// frustum.
#include <array>

#include "engine/Math.h"

namespace engine {
class Camera;
}

namespace devtools {

struct Plane {
    engine::Vector3 normal{0.0f};
    float distance = 0.0f;
};

// Left, right, bottom, top, near, far, from the camera's pose, vertical field
// of view, aspect and clip distances.
std::array<Plane, 6> CalculateFrustumPlanes(const engine::Camera& camera);
// (−da (b × c) − db (c × a) − dc (a × b)) / (a · (b × c)); not finite when
// two of the planes are parallel.
engine::Vector3 Plane3Intersect(const Plane& p1, const Plane& p2, const Plane& p3);

}  // namespace devtools
