#pragma once
// The triangles of a mesh in the object's local space. Only a triangle's
// front face is hit (clockwise seen from the ray's side, in the mesh's own
// space, so a mirroring scale keeps the faces as drawn), so a ray from
// inside a closed mesh whose triangles face inwards, such as a sky, hits
// the wall it points at. Without a mesh of its own the collider uses the
// MeshFilter's.
#include "engine/Collider.h"
#include "engine/Mesh.h"

namespace engine {

class MeshCollider : public Collider {
public:
    MeshCollider() = default;
    explicit MeshCollider(MeshPtr mesh) : sharedMesh(std::move(mesh)) {}

    MeshPtr sharedMesh;

    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const override;

    // The same test in the mesh's own space, for a ray given there; the hit
    // distance is the ray's parameter.
    static bool RaycastMesh(const Mesh& mesh, const Vector3& origin, const Vector3& direction, float maxT,
                            RaycastHit& hit);
};

}  // namespace engine
