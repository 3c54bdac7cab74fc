#pragma once
// Date-times of the content records: UTC, microsecond resolution, with the
// minimum date standing for "not set" or "did not parse".
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace content {

using DateTime = std::chrono::sys_time<std::chrono::microseconds>;

// 0001-01-01T00:00:00Z.
DateTime MinDateTime();

// ISO 8601 without locale: "YYYY-MM-DD", optionally followed by "T" (or a
// blank) and "hh:mm", ":ss", a fraction of any length, and "Z" or an offset
// (+hh:mm, +hhmm, +hh). A text without zone is taken as UTC. Empty when the
// text is not such a date or lies outside the years 1 to 9999.
std::optional<DateTime> ParseDateTime(std::string_view text);

// "YYYY-MM-DDThh:mm:ss.ffffffZ"; ParseDateTime reads it back exactly.
std::string FormatDateTime(DateTime value);

}  // namespace content
