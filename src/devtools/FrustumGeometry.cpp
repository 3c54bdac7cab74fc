/*
 * Turns a camera's pose and lens values into six inward-facing planes, and finds the point where
 * three planes meet. The side planes are spanned by corner rays from the camera's position; the
 * near and far planes face along its forward axis. One clip plane and two adjoining sides give the
 * intersection a frustum corner.
 */
#include "devtools/FrustumGeometry.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/Transform.h"

namespace devtools {

namespace {

// The plane through the apex holding both directions, facing `inside`.
Plane SidePlane(const engine::Vector3& apex, const engine::Vector3& d1, const engine::Vector3& d2,
                const engine::Vector3& inside) {
    engine::Vector3 n = glm::normalize(glm::cross(d1, d2));
    // The cross product's sign depends on the order of d1 and d2; this flip lets callers pass the
    // rays either way round.
    if (glm::dot(n, inside) < 0.0f) n = -n;
    return {n, -glm::dot(n, apex)};
}

}  // namespace

std::array<Plane, 6> CalculateFrustumPlanes(const engine::Camera& camera) {
    const engine::Transform& t = camera.transform();
    const engine::Vector3 p = t.position();
    const engine::Vector3 f = t.forward();
    const engine::Vector3 r = t.right();
    const engine::Vector3 u = t.up();
    // Half extents at distance 1: 90 degrees and aspect 2 give tanV 1 and tanH 2.
    const float tanV = std::tan(camera.fieldOfView * 0.5f * engine::Mathf::Deg2Rad);
    const float tanH = tanV * camera.aspect();
    const engine::Vector3 leftTop = f - r * tanH + u * tanV, leftBottom = f - r * tanH - u * tanV;
    const engine::Vector3 rightTop = f + r * tanH + u * tanV, rightBottom = f + r * tanH - u * tanV;
    std::array<Plane, 6> planes;
    planes[0] = SidePlane(p, leftTop, leftBottom, f);
    planes[1] = SidePlane(p, rightTop, rightBottom, f);
    planes[2] = SidePlane(p, leftBottom, rightBottom, f);
    planes[3] = SidePlane(p, leftTop, rightTop, f);
    planes[4] = {f, -glm::dot(f, p + f * camera.nearClipPlane)};
    // From the origin along z with far 100 this is -z + 100, positive in front of the plane.
    planes[5] = {-f, glm::dot(f, p + f * camera.farClipPlane)};
    return planes;
}

engine::Vector3 Plane3Intersect(const Plane& p1, const Plane& p2, const Plane& p3) {
    const engine::Vector3& a = p1.normal;
    const engine::Vector3& b = p2.normal;
    const engine::Vector3& c = p3.normal;
    // Planes x=1, y=2 and z=3 have distances -1, -2 and -3, so the sum is (1, 2, 3) and the
    // divisor 1.
    const engine::Vector3 sum =
        -p1.distance * glm::cross(b, c) - p2.distance * glm::cross(c, a) - p3.distance * glm::cross(a, b);
    return sum / glm::dot(a, glm::cross(b, c));
}

}  // namespace devtools
