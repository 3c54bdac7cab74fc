#pragma once
// The rich-text markup the texts use: <b>...</b> and <size=N>...</size>.
// Only these four are tags; any other "<...>" is shown as written.
#include <string>
#include <string_view>
#include <vector>

namespace render {

struct TextRun {
    std::u32string text;
    bool bold = false;
    // Pixels.
    int size = 0;
};

// Code points of UTF-8 text; each malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);

// Consecutive characters of one style become one run. With `richText` off
// the whole text is one run in the base style. Closing a tag that is not
// open changes nothing.
std::vector<TextRun> ParseRichText(std::string_view utf8, int baseSize, bool baseBold = false, bool richText = true);

}  // namespace render
