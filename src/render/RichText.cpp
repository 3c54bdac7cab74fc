/*
 * Turns UTF-8 text with bold and size tags into runs of uniformly styled characters. ParseRichText
 * decodes the bytes first, then walks the code points once, tracking open tags and starting a new
 * run only when a visible character's style differs from the last.
 */
#include "render/RichText.h"

#include <optional>

namespace render {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The N of "<size=N>" at the start of `s`, with how many characters the tag takes.
std::optional<std::pair<int, std::size_t>> SizeTag(std::u32string_view s) {
    constexpr std::u32string_view kOpen = U"<size=";
    if (s.substr(0, kOpen.size()) != kOpen) return std::nullopt;
    std::size_t i = kOpen.size();
    int value = 0;
    std::size_t digits = 0;
    // At most six digits are read, which keeps the value well inside int; a seventh then fails the
    // test for the closing bracket. "<size=24>" yields 24 and a length of 9.
    while (i < s.size() && s[i] >= U'0' && s[i] <= U'9' && digits < 6) {
        value = value * 10 + static_cast<int>(s[i] - U'0');
        ++i;
        ++digits;
    }
    if (digits == 0 || i >= s.size() || s[i] != U'>' || value == 0) return std::nullopt;
    return std::make_pair(value, i + 1);
}

}  // namespace

// Never fails: each byte that starts no valid sequence becomes one U+FFFD and decoding resumes at
// the next byte. C0 80 is an overlong zero, so it gives two replacements.
std::u32string DecodeUtf8(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        int length = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            length = 2;
            cp = b0 & 0x1Fu;
            min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            length = 3;
            cp = b0 & 0x0Fu;
            min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            length = 4;
            cp = b0 & 0x07u;
            min = 0x10000;
        }
        // A stray continuation byte leaves length at 0 and fails here, as does a sequence cut off
        // by the end of the input.
        bool ok = length > 0 && i + static_cast<std::size_t>(length) <= utf8.size();
        for (int k = 1; ok && k < length; ++k) {
            const auto b = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (b & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (ok) {
            out.push_back(cp);
            i += static_cast<std::size_t>(length);
        } else {
            out.push_back(kReplacement);
            ++i;
        }
    }
    return out;
}

std::vector<TextRun> ParseRichText(std::string_view utf8, int baseSize, bool baseBold, bool richText) {
    const std::u32string text = DecodeUtf8(utf8);
    std::vector<TextRun> runs;
    int boldDepth = 0;
    // A stack, so that a closing tag brings back the enclosing size; when empty, baseSize applies.
    std::vector<int> sizes;
    auto emit = [&](char32_t c) {
        const bool bold = baseBold || boldDepth > 0;
        const int size = sizes.empty() ? baseSize : sizes.back();
        // Runs are compared by style, not by tag, so "<b>a</b><b>c</b>" gives one bold run "ac"
        // and an empty tag pair gives none.
        if (runs.empty() || runs.back().bold != bold || runs.back().size != size) runs.push_back({{}, bold, size});
        runs.back().text.push_back(c);
    };
    const std::u32string_view view(text);
    std::size_t i = 0;
    while (i < view.size()) {
        if (richText && view[i] == U'<') {
            const auto rest = view.substr(i);
            if (rest.substr(0, 3) == U"<b>") {
                ++boldDepth;
                i += 3;
                continue;
            }
            if (rest.substr(0, 4) == U"</b>") {
                // Unmatched closing tags are swallowed without effect, and the depth never drops
                // below zero.
                if (boldDepth > 0) --boldDepth;
                i += 4;
                continue;
            }
            if (rest.substr(0, 7) == U"</size>") {
                if (!sizes.empty()) sizes.pop_back();
                i += 7;
                continue;
            }
            if (auto tag = SizeTag(rest)) {
                sizes.push_back(tag->first);
                i += tag->second;
                continue;
            }
        }
        // Text that matches no known tag lands here too, so an unknown or malformed tag shows up
        // literally, bracket included.
        emit(view[i]);
        ++i;
    }
    return runs;
}

}  // namespace render
