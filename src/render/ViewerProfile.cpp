/*
 * Turns the viewer's measurements into lens positions and frustum tangents. Distances from the
 * lens centre to the screen edges are divided by the screen distance, distorted and capped by the
 * lens angle. The frustum is worked out for the left eye, and the right eye swaps its horizontal
 * edges.
 */
#include "render/ViewerProfile.h"

#include <algorithm>
#include <cmath>

#include "engine/Math.h"

namespace render {

namespace {

// A finite, non-negative edge tangent: screen edges seen through the lens,
// limited by the lens's angle.
float EdgeTangent(const ViewerProfile& profile, float distanceOnScreen, float maxAngleDegrees) {
    // Stopping at 89 degrees keeps the tangent finite.
    float limit = std::tan(std::clamp(maxAngleDegrees, 0.0f, 89.0f) * engine::Mathf::Deg2Rad);
    float d = profile.lenses.screenDistance;
    // With a screen distance of zero or less, the lens angle alone decides.
    float seen = d > 0.0f ? profile.distortion.Distort(std::max(distanceOnScreen, 0.0f) / d) : limit;
    float t = std::min(seen, limit);
    return std::isfinite(t) && t > 0.0f ? t : 0.0f;
}

}  // namespace

ScreenPoint LensCenterOnScreen(const ViewerProfile& profile, Eye eye) {
    const auto& s = profile.screen;
    const auto& l = profile.lenses;
    float half = l.separation * 0.5f;
    ScreenPoint p;
    // The default sizes give 0.055 - 0.030 = 0.025 m for the left eye and 0.085 m for the right.
    p.x = eye == Eye::Left ? s.width * 0.5f - half : s.width * 0.5f + half;
    switch (l.alignment) {
        case ViewerProfile::kAlignBottom:
            // The offset starts at the tray, a border's width below the screen: 0.035 - 0.003 =
            // 0.032 m by default.
            p.y = l.offset - s.border;
            break;
        case ViewerProfile::kAlignTop:
            p.y = s.height - (l.offset - s.border);
            break;
        default:
            p.y = s.height * 0.5f;
            break;
    }
    return p;
}

FovTangents EyeFrustum(const ViewerProfile& profile, Eye eye) {
    ScreenPoint c = LensCenterOnScreen(profile, Eye::Left);
    const auto& fov = profile.maxFov;
    FovTangents t;
    t.left = EdgeTangent(profile, c.x, fov.outer);
    t.right = EdgeTangent(profile, profile.screen.width * 0.5f - c.x, fov.inner);
    t.bottom = EdgeTangent(profile, c.y, fov.lower);
    t.top = EdgeTangent(profile, profile.screen.height - c.y, fov.upper);
    if (eye == Eye::Right) std::swap(t.left, t.right);
    return t;
}

float EyeOffsetX(const ViewerProfile& profile, Eye eye) {
    float half = profile.lenses.separation * 0.5f;
    return eye == Eye::Left ? -half : half;
}

}  // namespace render
