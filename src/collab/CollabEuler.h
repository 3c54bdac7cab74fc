#pragma once
// The head direction's text on the wire: three Euler angles in degrees,
// written with '.' whatever the locale, read with '.' or ','.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace collab {

std::string EulerText(const engine::Vector3& degrees);
// Empty when fewer than three pieces are numbers or one is not finite.
std::optional<engine::Vector3> ParseEulerText(std::string_view text);
// One number, "." or "," as the decimal mark.
std::optional<double> ParseNumberText(std::string_view text);

}  // namespace collab
