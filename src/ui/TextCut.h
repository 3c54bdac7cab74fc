#pragma once
// Display names from the service are UTF-8, but their limits and widths count
// 16-bit text units, as the toolkit the layouts were made for does. Cuts fall
// on code-point boundaries: a pair of units that would straddle the limit is
// left out whole.
#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

// The length of `text` in 16-bit units (a code point above U+FFFF counts 2;
// a byte that is not valid UTF-8 counts 1).
std::size_t Utf16Length(std::string_view text);

// The longest prefix of `text` of at most `units` 16-bit units.
std::string_view CutUtf16(std::string_view text, std::size_t units);

// `text` when it is shorter than `limit` units; otherwise its first `limit`
// units followed by "...".
std::string EllipsizeFrom(std::string_view text, std::size_t limit);

// `text` when it has at most `limit` units; otherwise its first `limit`
// units followed by "...".
std::string EllipsizeBeyond(std::string_view text, std::size_t limit);

}  // namespace ui
