#include "engine/BoxCollider.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/SceneObject.h"

namespace engine {

bool BoxCollider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    const Matrix4 toLocal = transform().worldToLocalMatrix();
    const Vector3 o = Vector3(toLocal * Vector4(ray.origin, 1.0f));
    // Not normalised: a parameter t is the same point in both spaces, and
    // the world direction is a unit vector, so t is the world distance.
    const Vector3 d = Vector3(toLocal * Vector4(ray.direction, 0.0f));
    const Vector3 half = glm::abs(size) * 0.5f;
    const Vector3 lo = center - half;
    const Vector3 hi = center + half;

    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    int axis = -1;
    float sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0.0f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        float t1 = (lo[i] - o[i]) / d[i];
        float t2 = (hi[i] - o[i]) / d[i];
        float enterSign = -1.0f;  // entering through the low face
        if (t1 > t2) {
            std::swap(t1, t2);
            enterSign = 1.0f;
        }
        if (t1 > tNear) {
            tNear = t1;
            axis = i;
            sign = enterSign;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    // Starting inside (or behind the box) is no hit.
    if (axis < 0 || tNear < 0.0f || !(tNear <= maxDistance)) return false;

    Vector3 localNormal{0.0f};
    localNormal[axis] = sign;
    hit.point = ray.GetPoint(tNear);
    hit.distance = tNear;
    // Normals go to world space by the transpose of the world-to-local matrix.
    hit.normal = Vec3::Normalized(Vector3(glm::transpose(toLocal) * Vector4(localNormal, 0.0f)));
    hit.triangleIndex = -1;
    hit.textureCoord = Vector2(0.0f);
    hit.barycentricCoordinate = Vector3(0.0f);
    return true;
}

}  // namespace engine
