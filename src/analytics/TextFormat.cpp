/*
 * Numbers go through std::to_chars and std::from_chars, so their texts do not depend on the
 * process locale. The string functions walk UTF-8 text through one shared check, SequenceLength,
 * which decides how many bytes to step over; a byte it refuses is handled as a unit of its own. No
 * function keeps state between calls.
 */
#include "analytics/TextFormat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace analytics {

namespace {

// Length of the valid UTF-8 sequence at `i`, or 0 when it is not valid.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    // `i` must lie inside `s`. The lead byte gives the length and the top bits, and each
    // continuation byte adds six more: C3 A9 starts with 3, then (3 << 6) | 0x29 = 0xE9, and 2 is
    // returned.
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return 1;
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if ((b & 0xE0) == 0xC0) {
        n = 2;
        cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3;
        cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // A code point spread over more bytes than it needs is refused (C0 80 decodes to 0), and so
    // are surrogates and values past 0x10FFFF.
    const bool overlong = (n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string TextFormat::ShortestFloat(float value) {
    std::array<char, 32> buf{};
    // The buffer has room for the longest shortest form of a float, so the error code needs no
    // check.
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), r.ptr);
}

double TextFormat::FloatForJson(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    const std::string text = ShortestFloat(value);
    double d = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return d;
}

std::string TextFormat::GeneralFloat(float value) {
    std::array<char, 32> buf{};
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::general, 7);
    std::string text(buf.data(), r.ptr);
    for (char& c : text) {
        if (c == 'e') c = 'E';
    }
    return text;
}

void TextFormat::AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x80) {
            const std::size_t n = SequenceLength(text, i);
            if (n == 0) {
                // One replacement per bad byte: a cut-off E2 82 at the end of the text gives two.
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (b) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (b < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[b >> 4]);
                    out.push_back(kHex[b & 0xF]);
                } else {
                    out.push_back(static_cast<char>(b));
                }
        }
        ++i;
    }
    out.push_back('"');
}

std::string TextFormat::FirstCodePoints(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < text.size(); ++n) {
        const std::size_t len = SequenceLength(text, i);
        i += len == 0 ? 1 : len;  // a stray byte counts as one character
    }
    return std::string(text.substr(0, i));
}

}  // namespace analytics
