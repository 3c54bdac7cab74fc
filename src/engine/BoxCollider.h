#pragma once
// A box in the object's local space (so it turns and scales with the
// object). A ray that starts inside the box does not hit it.
#include "engine/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    BoxCollider(const Vector3& center_, const Vector3& size_) : center(center_), size(size_) {}

    Vector3 center{0.0f};
    Vector3 size{1.0f};

    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const override;
};

}  // namespace engine
