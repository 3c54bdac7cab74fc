/*
 * Formats a float with std::to_chars, naming NaN and the infinities itself because to_chars spells
 * them differently; a failed conversion gives empty text.
 */
#include "device/FloatText.h"

#include <charconv>
#include <cmath>

namespace device {

std::string FloatText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string();
}

}  // namespace device
