#pragma once
// Locale-free texts of the developer log lines.
#include <string>

#include "engine/Math.h"

namespace devtools {

// "(x, y, z)", each with one decimal place.
std::string VectorText(const engine::Vector3& v);
// Shortest decimal form of a float ("0.5", "30"), never a decimal comma.
std::string FloatText(float value);
std::string BoolText(bool value);

}  // namespace devtools
