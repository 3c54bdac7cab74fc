#pragma once
// A colour by hue (degrees), saturation, value and alpha, and its
// conversion to red, green, blue and alpha.
#include "engine/Math.h"

namespace devtools {

class ColorHSV {
public:
    float h = 0.0f;
    float s = 0.0f;
    float v = 0.0f;
    float a = 1.0f;

    ColorHSV(float hue, float saturation, float value) : h(hue), s(saturation), v(value) {}
    ColorHSV(float hue, float saturation, float value, float alpha) : h(hue), s(saturation), v(value), a(alpha) {}

    // Any hue turns round to [0, 360): 360 is 0 and −60 is 300. A hue that is
    // not a number counts as 0.
    engine::Color ToColor() const;
    static engine::Color GetRandomColor(float hue, float saturation, float value) {
        return ColorHSV(hue, saturation, value).ToColor();
    }
};

}  // namespace devtools
