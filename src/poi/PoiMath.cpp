/*
 * Pure geometry, fading and formatting helpers for markers and panels; they share no state and
 * each result depends on the arguments alone. Several guard against zero lengths, zero spans or
 * non-finite numbers, with a fallback value in place of NaN, because the results go into
 * transforms and alphas.
 */
#include "poi/PoiMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace poi {

using engine::Vector2;
using engine::Vector3;

// The axes are swapped: input z becomes negative x, and input x becomes z. At scale 0.1, (1, 2, 3)
// gives (-0.3, eye height + 0.2, 0.1).
Vector3 SpotPosition(float x, float y, float z, float scale) {
    return {-scale * z, kEyeHeight + scale * y, scale * x};
}

// The anchor lies on a sphere of radius 20 around the eye point; with both angles at zero it is 20
// units straight ahead along z.
Vector3 DrawingAnchor(float pitch, float yaw) {
    return Vector3(0.0f, kEyeHeight, 0.0f) + engine::Quat::Euler(pitch, yaw, 0.0f) * Vector3(0.0f, 0.0f, 20.0f);
}

engine::Quaternion FacingRotation(const Vector3& marker, const Vector3& camera) {
    // Forward runs from the camera to the marker, so the marker's z axis points away from the
    // viewer. If the two coincide there is no direction, and identity is used.
    const Vector3 f = marker - camera;
    if (glm::length(f) < 1e-6f) return engine::Quat::Identity();
    return engine::Quat::LookRotation(f, engine::Vec3::Up);
}

// Lays the marker flat with a pitch of 90 degrees and turns it by yaw alone, so the height
// difference plays no part. The added 180 degrees turn it from facing the camera to facing away.
engine::Quaternion GroundRotation(const Vector3& marker, const Vector3& camera) {
    const float psi = std::atan2(camera.x - marker.x, camera.z - marker.z) * engine::Mathf::Rad2Deg;
    return engine::Quat::Euler(90.0f, psi + 180.0f, 0.0f);
}

float ViewAngle(const Vector3& viewForward, const Vector3& viewPosition, const Vector3& point) {
    const Vector3 to = point - viewPosition;
    const float lt = glm::length(to);
    const float lf = glm::length(viewForward);
    // Written as negated comparisons so that a NaN length also ends here.
    if (!(lt > 1e-9f) || !(lf > 1e-9f)) return 0.0f;
    // Rounding can push the dot product slightly past 1, where acos would give NaN.
    const float c = std::clamp(glm::dot(viewForward / lf, to / lt), -1.0f, 1.0f);
    return std::acos(c) * engine::Mathf::Rad2Deg;
}

// Falls linearly from 1 at minThres to 0 at maxThres: with 10 and 30, an angle of 15 gives 0.75.
// The result is not clamped, so 5 gives 1.25 and 40 gives -0.5; MarkerAlpha limits its final sum.
// A span near zero becomes a hard step.
float AngleFadeAlpha(float angle, float minThres, float maxThres) {
    const float span = maxThres - minThres;
    if (std::fabs(span) < 1e-6f) return angle <= minThres ? 1.0f : 0.0f;
    return (maxThres - angle) / span;
}

float MarkerAlpha(ControlType type, float fade1, float fade2, bool hovering, float minAlpha) {
    // Outside gaze control, the weights add up to 1 when both fades are 1 and the marker is
    // hovered; with both at 0 and no hover, 0.2 remains.
    float a = type == ControlType::GAZE ? fade2 : 0.4f * fade1 + 0.2f + 0.2f * fade2 + (hovering ? 0.2f : 0.0f);
    if (!std::isfinite(a)) return minAlpha;
    return std::clamp(a, minAlpha, 1.0f);
}

// Fits a plane to the picture's proportions by shrinking one side. 1920 by 1080 gives b 1.78 and a
// z scale of about 0.169 against x 0.3; 1080 by 1920 gives an x scale of about 0.117 against z
// 0.21. Square and nearly square pictures, up to a width of 1.1 times the height, take the last
// case.
Vector3 ImagePlaneScale(int width, int height) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    float a = 1.0f;
    float b = 1.0f;
    if (w < h) {
        a = h / w;
        b = 0.99f;
    } else {
        b = w / h;
    }
    if (b > 1.1f) return {0.3f, 1.0f, 0.15f * 2.0f * a / b};
    if (a > b) return {0.4f * 0.525f * b / a, 1.0f, 0.21f};
    return {0.125f, 1.0f, 0.125f * a / b};
}

std::optional<Vector3> Barycentric(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& p) {
    const double d = (double(b.y) - c.y) * (double(a.x) - c.x) + (double(c.x) - b.x) * (double(a.y) - c.y);
    // d is twice the triangle's signed area; near zero the corners lie on one line and the weights
    // are undefined.
    if (std::fabs(d) < 1e-12) return std::nullopt;
    const double u = ((double(b.y) - c.y) * (double(p.x) - c.x) + (double(c.x) - b.x) * (double(p.y) - c.y)) / d;
    const double v = ((double(c.y) - a.y) * (double(p.x) - c.x) + (double(a.x) - c.x) * (double(p.y) - c.y)) / d;
    return Vector3(static_cast<float>(u), static_cast<float>(v), static_cast<float>(1.0 - u - v));
}

// Finds the first triangle whose UVs contain the target, edges included, and blends its corners
// with the same weights to get a position in the space of verts. Triangles with an index outside
// either array, or with no UV area, are skipped, and so are one or two leftover indices. The zero
// vector is returned if nothing matches.
Vector3 BaryHitPos(std::span<const int> tris, std::span<const Vector3> verts, std::span<const Vector2> uvs,
                   const Vector2& target) {
    auto fits = [&](int i) { return i >= 0 && static_cast<std::size_t>(i) < verts.size() &&
                                    static_cast<std::size_t>(i) < uvs.size(); };
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        const int i0 = tris[t], i1 = tris[t + 1], i2 = tris[t + 2];
        if (!fits(i0) || !fits(i1) || !fits(i2)) continue;
        auto bary = Barycentric(uvs[std::size_t(i0)], uvs[std::size_t(i1)], uvs[std::size_t(i2)], target);
        if (!bary) continue;
        const float u = bary->x, v = bary->y, w = bary->z;
        if (u >= 0 && v >= 0 && u <= 1 && v <= 1 && w >= 0) {
            return u * verts[std::size_t(i0)] + v * verts[std::size_t(i1)] + w * verts[std::size_t(i2)];
        }
    }
    return Vector3(0.0f);
}

// Sizes from 20 to 60 map to scales from 0.03 to 0.07, and sizes beyond are held at the ends; 35
// gives 0.045. NaN fails both comparisons, reaches the last branch and is then reset to 0.
float FloorplanMarkerScale(float size) {
    float a = 0.0f;
    if (size < 20.0f) {
        a = 0.0f;
    } else if (size > 60.0f) {
        a = 40.0f;
    } else {
        a = size - 20.0f;
    }
    if (!std::isfinite(a)) a = 0.0f;
    return 0.03f + 0.001f * a;
}

// Cancels the parent's scale per axis: a wanted scale of 1 under a parent of 2 gives 0.5. An axis
// near zero cannot be divided by, so it gets worldScale itself.
Vector3 LocalForWorldScale(float worldScale, const Vector3& parent) {
    auto axis = [worldScale](float p) { return std::fabs(p) > 1e-9f ? worldScale / p : worldScale; };
    return {axis(parent.x), axis(parent.y), axis(parent.z)};
}

// Inverse of the mean growth in x and y, with z ignored: doubling both gives 2 / 4 = 0.5.
float FocusFactor(const Vector3& scale, const Vector3& initScale) {
    auto ratio = [](float s, float s0) { return std::fabs(s0) > 1e-9f ? std::fabs(s / s0) : 1.0f; };
    const float sum = ratio(scale.x, initScale.x) + ratio(scale.y, initScale.y);
    return sum > 1e-9f ? 2.0f / sum : 1.0f;
}

std::string FormatRemaining(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return "0:00";
    const long long whole = static_cast<long long>(std::floor(seconds));
    // Whole hours are dropped, so 3725 seconds leaves 125 and prints "2:05". The text is thus at
    // most "59:59", which fits the buffer.
    const long long inDay = whole % 3600;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%lld:%02lld", inDay / 60, inDay % 60);
    return buf;
}

float SpotlightFade(float startAlpha, float t, float fadeTime) {
    // A fade time of zero or less counts as finished and gives 0. Otherwise a start of 0.8 after 1
    // of 4 seconds gives 0.6.
    const float k = fadeTime > 0.0f ? std::clamp(t / fadeTime, 0.0f, 1.0f) : 1.0f;
    return startAlpha * (1.0f - k);
}

}  // namespace poi
