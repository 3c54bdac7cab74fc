#include "analytics/CubemapIndex.h"

#include <cmath>

namespace analytics {

namespace {

// Truncation toward zero; the products stay in single precision, as the
// boundary pixels depend on it. Values outside int range cannot come from a
// face's [0, 1] coordinates; they are clamped instead of cast.
int Trunc(float value) {
    if (value >= 2147483520.0f) return 2147483647;
    if (value <= -2147483520.0f) return -2147483647;
    return static_cast<int>(value);
}

}  // namespace

int CubemapIndex::FaceCode(int meshFace) {
    static constexpr int kCodes[6] = {5, 0, 4, 1, 2, 3};
    return meshFace >= 0 && meshFace < 6 ? kCodes[meshFace] : -1;
}

std::int32_t CubemapIndex::FromHit(int triangleIndex, float u, float v, int resolution) {
    if (!std::isfinite(u) || !std::isfinite(v)) return -1;
    const float R = static_cast<float>(resolution);
    const int k = triangleIndex / kTrianglesPerFace;
    const int code = FaceCode(k);
    const float ur = u * R;
    const float vr = v * R;
    int x = 0;
    int y = 0;
    if (k >= 0 && k <= 3) {
        x = Trunc(R - ur);
        y = Trunc(vr);
    } else if (k == 4 || k == 5) {
        x = Trunc(ur);
        y = Trunc(R - vr);
    } else {
        x = Trunc(ur);
        y = Trunc(vr);
    }
    // Wrapping 32-bit arithmetic, done unsigned so it is defined.
    const auto r = static_cast<std::uint32_t>(resolution);
    const std::uint32_t index =
        static_cast<std::uint32_t>(x) + r * (static_cast<std::uint32_t>(y) + r * static_cast<std::uint32_t>(code));
    return static_cast<std::int32_t>(index);
}

}  // namespace analytics
