/*
 * Checks viewer parameters before use and describes the first problem found, or returns nothing
 * when they are usable. The three distances come first, then the lengths of both lists, and the
 * list entries last.
 */
#include "platform/ViewerParameters.h"

#include <cmath>
#include <cstdio>

namespace platform {

namespace {

constexpr float kMaxLensDistance = 0.2f;
constexpr float kMaxCoefficient = 5.0f;

// Nine significant digits are enough to tell any two floats apart, so a value just past a limit
// does not print as the limit itself.
std::string Describe(const char* what, float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return std::string(what) + " out of range: " + text;
}

}  // namespace

std::optional<std::string> CheckViewerParameters(const ViewerParameters& p) {
    auto distance = [](const char* what, float v, bool zeroAllowed) -> std::optional<std::string> {
        // Despite its name, `low` is true when the lower bound is met.
        bool low = zeroAllowed ? v >= 0.0f : v > 0.0f;
        if (!std::isfinite(v) || !low || v > kMaxLensDistance) return Describe(what, v);
        return std::nullopt;
    };
    if (auto e = distance("screen to lens distance", p.screenToLensDistance, false)) return e;
    if (auto e = distance("inter lens distance", p.interLensDistance, false)) return e;
    if (auto e = distance("tray to lens distance", p.trayToLensDistance, true)) return e;
    // Both sizes are checked before the loops below index the lists.
    if (p.leftEyeFieldOfViewAngles.size() < 4) {
        return "field of view has " + std::to_string(p.leftEyeFieldOfViewAngles.size()) + " angles, 4 needed";
    }
    if (p.distortionCoefficients.size() < 2) {
        return "distortion has " + std::to_string(p.distortionCoefficients.size()) + " coefficients, 2 needed";
    }
    for (std::size_t i = 0; i < 4; ++i) {
        float a = p.leftEyeFieldOfViewAngles[i];
        if (!std::isfinite(a) || a <= 0.0f || a >= 90.0f) return Describe("field of view angle", a);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        float k = p.distortionCoefficients[i];
        // NaN compares false with the limit, so only isfinite rejects it.
        if (!std::isfinite(k) || std::fabs(k) > kMaxCoefficient) return Describe("distortion coefficient", k);
    }
    return std::nullopt;
}

}  // namespace platform
