/*
 * Turns backslash escapes into UTF-8 text in one pass from left to right. Plain bytes are copied
 * unchanged, so UTF-8 already in the input survives. A malformed escape abandons the whole result,
 * and ForDisplay then falls back to the input as received, so a partly converted text is not
 * shown.
 */
#include "binding/NoticeText.h"

#include <cctype>
#include <cstdint>

#include "platform/Utf8Append.h"

namespace binding {

namespace {

using platform::AppendUtf8;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Exactly `digits` hex digits at text[at...].
std::optional<std::uint32_t> Hex(std::string_view text, std::size_t at, std::size_t digits) {
    // Checked before any digit is read, so a short escape at the end of the text gives none.
    if (at + digits > text.size()) return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        int h = HexValue(text[at + i]);
        if (h < 0) return std::nullopt;
        v = v * 16 + static_cast<std::uint32_t>(h);
    }
    return v;
}

bool IsHighSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::optional<std::string> NoticeText::Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) return std::nullopt;
        char e = text[i + 1];
        // From here i is just past the escape letter; each case advances it over only the further
        // characters it uses.
        i += 2;
        switch (e) {
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'v': out += '\v'; break;
            case 'f': out += '\f'; break;
            case 'r': out += '\r'; break;
            case 'e': out += '\x1B'; break;
            case 'x': {
                auto v = Hex(text, i, 2);
                if (!v) return std::nullopt;
                // The value is a code point, not a raw byte: \xE9 appends U+00E9 in UTF-8.
                AppendUtf8(out, *v);
                i += 2;
                break;
            }
            case 'u': {
                auto unit = Hex(text, i, 4);
                if (!unit) return std::nullopt;
                i += 4;
                std::uint32_t cp = *unit;
                if (IsHighSurrogate(cp)) {
                    auto low = (i + 1 < text.size() && text[i] == '\\' && text[i + 1] == 'u') ? Hex(text, i + 2, 4)
                                                                                               : std::nullopt;
                    if (low && IsLowSurrogate(*low)) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                        i += 6;
                    } else {
                        // Whatever follows is not consumed here; the next pass reads it as
                        // ordinary text or as an escape of its own.
                        cp = 0xFFFD;
                    }
                } else if (IsLowSurrogate(cp)) {
                    cp = 0xFFFD;
                }
                AppendUtf8(out, cp);
                break;
            }
            case 'c': {
                if (i >= text.size() || !std::isalpha(static_cast<unsigned char>(text[i]))) return std::nullopt;
                // '@' sits just before 'A', so \cA and \ca both give 1 and \cZ gives 26.
                out += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])) - '@');
                ++i;
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    // Octal: this digit and up to two more.
                    std::uint32_t v = static_cast<std::uint32_t>(e - '0');
                    // \101 goes 1, 8, 65 and gives 'A'; a fourth digit would be plain text.
                    for (int k = 0; k < 2 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++k, ++i) {
                        v = v * 8 + static_cast<std::uint32_t>(text[i] - '0');
                    }
                    // Three digits can reach 511, so only the low eight bits are kept: \777 gives
                    // 255.
                    AppendUtf8(out, v & 0xFF);
                } else if (std::isalnum(static_cast<unsigned char>(e))) {
                    // Reached by 8, 9 and letters without a case above.
                    return std::nullopt;
                } else {
                    out += e;
                }
                break;
        }
    }
    return out;
}

std::string NoticeText::ForDisplay(std::string_view text) {
    auto unescaped = Unescape(text);
    return unescaped ? *unescaped : std::string(text);
}

}  // namespace binding
