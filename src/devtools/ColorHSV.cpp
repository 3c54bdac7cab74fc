#include "devtools/ColorHSV.h"

#include <cmath>

namespace devtools {

engine::Color ColorHSV::ToColor() const {
    if (s == 0.0f) return {v, v, v, a};
    // Reduced before the cast: a float beyond int's range must not reach it.
    float sector = std::isfinite(h) ? std::fmod(h / 60.0f, 6.0f) : 0.0f;
    if (sector < 0.0f) sector += 6.0f;
    if (sector >= 6.0f) sector = 0.0f;  // −tiny + 6 rounds up to 6
    const int i = static_cast<int>(std::floor(sector));
    const float f = sector - static_cast<float>(i);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (i) {
        case 0: return {v, t, p, a};
        case 1: return {q, v, p, a};
        case 2: return {p, v, t, a};
        case 3: return {p, q, v, a};
        case 4: return {t, p, v, a};
        default: return {v, p, q, a};
    }
}

}  // namespace devtools
