#pragma once
// The engine's math conventions on top of glm: left-handed, x right, y up,
// z forward, metres, degrees. Euler angles compose as Ry(y)·Rx(x)·Rz(z);
// positive x pitches the view down, positive y turns +z towards +x.
// glm's own rotation helpers are right-handed-rule matrices, which is what
// these formulas use; only the renderer converts to GL's frame.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
    friend bool operator==(const Color&, const Color&) = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace Mathf {
inline constexpr float Deg2Rad = 0.017453292519943295f;
inline constexpr float Rad2Deg = 57.29577951308232f;
inline constexpr float PI = 3.14159265358979f;

float Clamp(float value, float lo, float hi);
float Clamp01(float value);
float Lerp(float a, float b, float t);  // t clamped to [0, 1]
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float value);
float MoveTowards(float current, float target, float maxDelta);
// value wrapped into [0, length)
float Repeat(float value, float length);
// Shortest signed difference target - current in (-180, 180].
float DeltaAngle(float current, float target);
bool Approximately(float a, float b);
}  // namespace Mathf

namespace Vec3 {
inline constexpr Vector3 Zero{0, 0, 0};
inline constexpr Vector3 One{1, 1, 1};
inline constexpr Vector3 Right{1, 0, 0};
inline constexpr Vector3 Up{0, 1, 0};
inline constexpr Vector3 Forward{0, 0, 1};
// Degrees between two directions; 0 when either is zero.
float Angle(const Vector3& a, const Vector3& b);
Vector3 Normalized(const Vector3& v);  // zero stays zero
}  // namespace Vec3

namespace Quat {
Quaternion Identity();
// Degrees; R = Ry(y)·Rx(x)·Rz(z).
Quaternion Euler(float x, float y, float z);
Quaternion Euler(const Vector3& degrees);
// Each angle in [0, 360).
Vector3 EulerAngles(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// +z along forward, +y as close to up as possible. Identity for a zero forward;
// the shortest arc from +z when forward is parallel to up.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vec3::Up);
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
// Degrees between two rotations, in [0, 180].
float Angle(const Quaternion& a, const Quaternion& b);
// Shortest arc, fraction clamped to [0, 1].
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion Inverse(const Quaternion& q);
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
}  // namespace Quat

// Yaw and pitch (degrees) of a direction: yaw = atan2(f.x, f.z), pitch = atan2(-f.y, hypot(f.x, f.z)).
float YawOf(const Vector3& direction);
float PitchOf(const Vector3& direction);

}  // namespace engine
