#pragma once
// A shape that rays hit (Physics::Raycast, the pointer's PhysicsRaycaster).
// Colliders switched off, or on inactive objects, are not hit.
#include <cstdint>
#include <limits>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Ray.h"

namespace engine {

class Collider;

struct RaycastHit {
    Vector3 point{0.0f};
    // Unit, world space, facing the ray.
    Vector3 normal{0.0f};
    // From the ray's origin, in world units.
    float distance = 0.0f;
    // Mesh colliders: the triangle over the whole mesh (sub-meshes in
    // order), the hit's texture coordinate interpolated from the vertices'
    // uv, and its weights for the triangle's three corners. -1, zero and
    // zero otherwise.
    int triangleIndex = -1;
    Vector2 textureCoord{0.0f};
    Vector3 barycentricCoordinate{0.0f};
    Handle<Collider> collider;
};

class Collider : public Component {
public:
    // Trigger volumes are hit too unless a query leaves them out.
    bool isTrigger = false;

    // The nearest hit no farther than maxDistance; the hit's collider is
    // left to the caller.
    virtual bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::uint64_t registryOrder_ = 0;
};

}  // namespace engine
