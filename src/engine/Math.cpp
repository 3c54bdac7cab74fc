/*
 * Scalar, vector and quaternion helpers that settle the degenerate cases, such as zero vectors,
 * equal ends and rounding past the domain of acos, before they can yield NaN. Angles come in and
 * go out in degrees and are converted to radians only around the trigonometric calls. The
 * quaternion functions build on Vec3::Normalized, whose zero result serves as the test for an
 * unusable direction.
 */
#include "engine/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace Mathf {

// With lo above hi the result is lo.
float Clamp(float value, float lo, float hi) { return std::max(lo, std::min(hi, value)); }
float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float InverseLerp(float a, float b, float value) {
    // Equal ends would divide by zero. Ends may run downwards: 15 between 20 and 10 gives 0.5.
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    // Returning the target itself lets callers reach it exactly instead of stepping back and forth
    // over it.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + std::copysign(maxDelta, target - current);
}

float Repeat(float value, float length) {
    // floor rounds downwards, so negatives wrap too: -90 with length 360 gives -90 + 360 = 270.
    float r = value - std::floor(value / length) * length;
    // Guard the rounding case where value is a hair below a multiple of length.
    if (r >= length) r = 0.0f;
    return r;
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // From 350 to 10 the wrapped difference is 20; from 10 to 350 it is 340, which becomes -20.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

bool Approximately(float a, float b) {
    // The tolerance grows with the larger value, about 0.001 at 1000, and the epsilon term keeps
    // it above zero near 0.
    return std::fabs(b - a) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::epsilon() * 8);
}

}  // namespace Mathf

namespace Vec3 {

float Angle(const Vector3& a, const Vector3& b) {
    float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos returns NaN.
    float c = std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f);
    return std::acos(c) * Mathf::Rad2Deg;
}

Vector3 Normalized(const Vector3& v) {
    float len = glm::length(v);
    return len > 1e-12f ? v / len : Vector3(0.0f);
}

}  // namespace Vec3

namespace Quat {

Quaternion Identity() { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = Vec3::Normalized(axis);
    if (n == Vector3(0.0f)) return Identity();
    return glm::angleAxis(degrees * Mathf::Deg2Rad, n);
}

Quaternion Euler(float x, float y, float z) {
    // The rightmost factor acts first: roll about z, then pitch about x, then yaw about y.
    return AngleAxis(y, Vec3::Up) * AngleAxis(x, Vec3::Right) * AngleAxis(z, Vec3::Forward);
}

Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

Vector3 EulerAngles(const Quaternion& q) {
    // glm matrices are column-major: m[col][row]; R(row, col) = m[col][row].
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto R = [&](int row, int col) { return m[col][row]; };
    float x, y, z;
    // For Ry·Rx·Rz the element R(1, 2) equals -sin(x).
    float sx = std::clamp(-R(1, 2), -1.0f, 1.0f);
    x = std::asin(sx);
    // Within about 0.3 degrees of straight up or down, y and z turn about nearly the same axis and
    // cannot be told apart, so z is set to 0 and y takes the whole turn.
    if (std::fabs(R(1, 2)) > 0.99999f) {
        z = 0.0f;
        y = std::atan2(-R(2, 0), R(0, 0));
    } else {
        y = std::atan2(R(0, 2), R(2, 2));
        z = std::atan2(R(1, 0), R(1, 1));
    }
    // asin and atan2 return signed angles; a pitch of -30 comes out as 330.
    auto wrap = [](float radians) { return Mathf::Repeat(radians * Mathf::Rad2Deg, 360.0f); };
    return {wrap(x), wrap(y), wrap(z)};
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 f = Vec3::Normalized(from), t = Vec3::Normalized(to);
    if (f == Vector3(0.0f) || t == Vector3(0.0f)) return Identity();
    float d = glm::dot(f, t);
    if (d >= 1.0f - 1e-6f) return Identity();
    if (d <= -1.0f + 1e-6f) {
        // Opposite: turn half a circle about any axis perpendicular to from.
        Vector3 axis = glm::cross(Vec3::Right, f);
        // Right crossed with f vanishes when f lies along x, so Up is used there.
        if (glm::length(axis) < 1e-6f) axis = glm::cross(Vec3::Up, f);
        return glm::angleAxis(Mathf::PI, Vec3::Normalized(axis));
    }
    Vector3 axis = glm::cross(f, t);
    // The cross product has length sin(a) and 1 + d is 1 + cos(a), so normalizing leaves the
    // half-angle quaternion. At 90 degrees w is 1 / sqrt(2), the cosine of 45.
    return glm::normalize(Quaternion(1.0f + d, axis.x, axis.y, axis.z));
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 z = Vec3::Normalized(forward);
    if (z == Vector3(0.0f)) return Identity();
    Vector3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) return FromToRotation(Vec3::Forward, z);
    x = glm::normalize(x);
    // Recomputed from z and x, so the three axes are perpendicular even when up is not
    // perpendicular to forward.
    Vector3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Mathf::Clamp01(t);
    // Negating b keeps its rotation but makes the blend take the shorter way round.
    Quaternion end = glm::dot(a, b) < 0.0f ? -b : b;
    return glm::normalize(glm::slerp(a, end, t));
}

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Mathf::Clamp01(t);
    Quaternion end = glm::dot(a, b) < 0.0f ? -b : b;
    // Blends the components and normalizes, so unlike Slerp the turning speed is not constant over
    // t.
    return glm::normalize(Quaternion(a.w + (end.w - a.w) * t, a.x + (end.x - a.x) * t, a.y + (end.y - a.y) * t,
                                     a.z + (end.z - a.z) * t));
}

Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle <= 0.0f) return to;
    // With 90 degrees to go and a limit of 30 this is a third of the arc. A negative limit clamps
    // to 0 and stays at from.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace Quat

float YawOf(const Vector3& d) { return std::atan2(d.x, d.z) * Mathf::Rad2Deg; }

// y is negated so that looking down is positive: (0, -1, 1) gives 45.
float PitchOf(const Vector3& d) { return std::atan2(-d.y, std::hypot(d.x, d.z)) * Mathf::Rad2Deg; }

}  // namespace engine
