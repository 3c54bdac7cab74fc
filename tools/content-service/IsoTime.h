#pragma once
// UTC date-time text as the service writes it: "2026-01-01T00:10:00.000000Z".
#include <cstdint>
#include <string>

namespace contentservice {

// `fractionDigits` 0 (no fraction), 3 or 6.
std::string FormatUtc(std::int64_t utcMillis, int fractionDigits = 6);

}  // namespace contentservice
