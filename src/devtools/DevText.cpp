#include "devtools/DevText.h"

#include <charconv>
#include <cmath>

namespace devtools {

namespace {

std::string OneDecimal(float value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    if (ec != std::errc()) return "NaN";
    return std::string(buffer, end);
}

}  // namespace

std::string VectorText(const engine::Vector3& v) {
    // Appended in turn rather than summed from a literal, which GCC 12 at -O3
    // misreads as an overlapping copy.
    std::string text = "(";
    text += OneDecimal(v.x);
    text += ", ";
    text += OneDecimal(v.y);
    text += ", ";
    text += OneDecimal(v.z);
    text += ')';
    return text;
}

std::string FloatText(float value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return "NaN";
    return std::string(buffer, end);
}

std::string BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace devtools
