#pragma once
// The texts the points of interest show: labels cut by characters (UTF-8 code
// points, never inside one), the theme choice, the panels' escape handling,
// the note date and the underline of a link label.
#include <cstddef>
#include <string>
#include <string_view>

namespace poi {

std::size_t Utf8Length(std::string_view text);
// The first `limit` characters.
std::string Utf8Prefix(std::string_view text, std::size_t limit);
// Whole up to `limit` characters; else the first `limit` and "...".
std::string CutLabel(std::string_view label, std::size_t limit);
// 1 (dark) when the theme, lower-cased in ASCII, is "dark"; else 0 (light).
int ThemeIndex(std::string_view theme);

// "\n" pairs become line breaks first, then the other escapes (\t, \r, \",
// \', \\, \/, \b, \f, \uXXXX with surrogate pairs joined) become their
// characters. An unknown escape, a trailing backslash or a malformed \u stays
// as written; a lone surrogate becomes U+FFFD.
std::string FormatPanelText(std::string_view text);

// "MMMM dd, yyyy" in local time (English month names), or empty when the
// text is no ISO 8601 date. A date without a zone is taken as local.
std::string NoteDateText(std::string_view date);

// The underline for a target text: every character but line breaks as "_",
// after cutting a target longer than `limit` characters.
std::string UnderlineFor(std::string_view target, std::size_t limit);

}  // namespace poi
