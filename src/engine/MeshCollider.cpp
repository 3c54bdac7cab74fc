/*
 * Tests a world-space ray against a mesh by moving the ray into the mesh's local space, walking
 * the triangles there and converting the best hit back. Raycast() picks the mesh and does the
 * conversions; RaycastMesh() does the search and knows nothing of transforms. Both write the hit
 * only on success and return false otherwise, leaving the caller's hit as it was. The hit's
 * collider is left for the caller to fill in.
 */
#include "engine/MeshCollider.h"

#include <cmath>

#include "engine/MeshFilter.h"
#include "engine/SceneObject.h"

namespace engine {

bool MeshCollider::RaycastMesh(const Mesh& mesh, const Vector3& origin, const Vector3& direction, float maxT,
                               RaycastHit& hit) {
    const auto& v = mesh.vertices();
    const auto& uv = mesh.uv();
    // Texture coordinates are used only when there is one for each vertex, since they share the
    // vertex indices; otherwise hits report (0, 0).
    const bool hasUv = uv.size() == v.size();
    bool found = false;
    float best = maxT;
    int triangleBase = 0;
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto& idx = mesh.GetTriangles(s);
        const int triangles = static_cast<int>(idx.size() / 3);
        for (int t = 0; t < triangles; ++t) {
            const auto i0 = idx[static_cast<std::size_t>(t) * 3];
            const auto i1 = idx[static_cast<std::size_t>(t) * 3 + 1];
            const auto i2 = idx[static_cast<std::size_t>(t) * 3 + 2];
            // An index past the vertices drops only this triangle; it still counts in the
            // numbering, so later indices don't shift.
            if (i0 >= v.size() || i1 >= v.size() || i2 >= v.size()) continue;
            const Vector3 a = v[i0];
            const Vector3 e1 = v[i1] - a;
            const Vector3 e2 = v[i2] - a;
            // In this left-handed frame cross(e1, e2) points out of the face
            // a clockwise triangle shows; the ray must come against it.
            const Vector3 n = glm::cross(e1, e2);
            const float facing = glm::dot(n, direction);
            // Written as a negation so that a NaN is rejected along with edge-on and back-facing
            // triangles. A zero direction gives 0 and ends here too.
            if (!(facing < 0.0f)) continue;
            // Möller–Trumbore.
            const Vector3 p = glm::cross(direction, e2);
            const float det = glm::dot(e1, p);
            if (det == 0.0f) continue;
            const float inv = 1.0f / det;
            const Vector3 s0 = origin - a;
            const float bu = glm::dot(s0, p) * inv;
            if (bu < 0.0f || bu > 1.0f) continue;
            const Vector3 q = glm::cross(s0, e1);
            const float bv = glm::dot(direction, q) * inv;
            if (bv < 0.0f || bu + bv > 1.0f) continue;
            const float dist = glm::dot(e2, q) * inv;
            // Before the first hit best is maxT, so a hit at exactly maxT counts. The negated test
            // also drops a NaN distance.
            if (dist < 0.0f || !(dist <= best)) continue;
            if (found && dist == best) continue;  // the first triangle wins a tie
            found = true;
            best = dist;
            hit.distance = dist;
            // Indices run on across sub-meshes: after a first one of 12 triangles, triangle 3 of
            // the second is 15.
            hit.triangleIndex = triangleBase + t;
            hit.barycentricCoordinate = Vector3(1.0f - bu - bv, bu, bv);
            // Left at its raw length; Raycast() normalises it after the change of space.
            hit.normal = n;
            hit.textureCoord = hasUv ? uv[i0] * (1.0f - bu - bv) + uv[i1] * bu + uv[i2] * bv : Vector2(0.0f);
        }
        triangleBase += triangles;
    }
    if (found) hit.point = origin + direction * best;
    return found;
}

bool MeshCollider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    const Mesh* mesh = sharedMesh.get();
    if (!mesh) {
        const MeshFilter* filter = GetComponent<MeshFilter>();
        mesh = filter ? filter->sharedMesh.get() : nullptr;
    }
    if (!mesh) return false;
    const Matrix4 toWorld = transform().localToWorldMatrix();
    const Matrix4 toLocal = glm::inverse(toWorld);
    const Vector3 o = Vector3(toLocal * Vector4(ray.origin, 1.0f));
    // Not normalised, so the parameter of a hit is its world distance.
    const Vector3 d = Vector3(toLocal * Vector4(ray.direction, 0.0f));
    RaycastHit local;
    if (!RaycastMesh(*mesh, o, d, maxDistance, local)) return false;
    hit.distance = local.distance;
    hit.point = ray.GetPoint(local.distance);
    // Normals go through the transposed inverse, so they stay perpendicular to the face under
    // uneven scale and keep pointing against the ray under a mirroring one.
    hit.normal = Vec3::Normalized(Vector3(glm::transpose(toLocal) * Vector4(local.normal, 0.0f)));
    hit.triangleIndex = local.triangleIndex;
    hit.textureCoord = local.textureCoord;
    hit.barycentricCoordinate = local.barycentricCoordinate;
    return true;
}

}  // namespace engine
