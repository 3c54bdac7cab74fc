/*
 * Measures and cuts UTF-8 text by the number of 16-bit units it would take. Step decodes one code
 * point at a time; Utf16Length and CutUtf16 walk the text with it, and the two Ellipsize functions
 * combine them.
 */
#include "ui/TextCut.h"

namespace ui {

namespace {

// The byte length of the code point starting at `text[i]` and its 16-bit
// width; an invalid or truncated sequence is one byte of width 1.
void Step(std::string_view text, std::size_t i, std::size_t& bytes, std::size_t& units) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = 1;
    // 0xF5 and above fall to the next test and count as one byte, as do stray continuation bytes
    // and the leads 0xC0 and 0xC1.
    if (lead >= 0xF0 && lead < 0xF5) n = 4;
    else if (lead >= 0xE0) n = lead < 0xF0 ? 3 : 1;
    else if (lead >= 0xC2) n = 2;
    if (n > 1) {
        // A sequence cut off by the end of the text is stepped over bytewise, so text[i + k] below
        // stays in range.
        if (i + n > text.size()) n = 1;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                n = 1;
                break;
            }
        }
    }
    bytes = n;
    units = n == 4 ? 2 : 1;
}

}  // namespace

std::size_t Utf16Length(std::string_view text) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t bytes = 0, units = 0;
        Step(text, i, bytes, units);
        i += bytes;
        total += units;
    }
    return total;
}

std::string_view CutUtf16(std::string_view text, std::size_t limit) {
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t bytes = 0, units = 0;
        Step(text, i, bytes, units);
        // With limit 3, "ab" plus an emoji of 2 units stops at 2, since 2 + 2 > 3.
        if (used + units > limit) break;
        used += units;
        i += bytes;
    }
    return text.substr(0, i);
}

std::string EllipsizeFrom(std::string_view text, std::size_t limit) {
    // At limit 5, "Hello" becomes "Hello..." here but stays whole in EllipsizeBeyond; the dots
    // come on top of the limit.
    if (Utf16Length(text) < limit) return std::string(text);
    std::string out(CutUtf16(text, limit));
    out += "...";
    return out;
}

std::string EllipsizeBeyond(std::string_view text, std::size_t limit) {
    if (Utf16Length(text) <= limit) return std::string(text);
    std::string out(CutUtf16(text, limit));
    out += "...";
    return out;
}

}  // namespace ui
