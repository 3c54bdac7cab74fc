#pragma once
// A half-line in world space: an origin and a unit direction.
#include "engine/Math.h"

namespace engine {

struct Ray {
    Ray() = default;
    // The direction is normalised; a zero direction stays zero and hits nothing.
    Ray(const Vector3& origin_, const Vector3& direction_) : origin(origin_), direction(Vec3::Normalized(direction_)) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }

    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f};
};

}  // namespace engine
