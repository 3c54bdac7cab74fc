/*
 * Checks the splitting of marked-up text into styled runs and the decoding of UTF-8 into code
 * points, both with tables of inputs and expected results. Runs are flattened into one string
 * before they are compared, so a row shows where the text was split and how each part is styled.
 * The parser is called with a base size of 20, which is the size expected wherever no size tag
 * applies.
 */
#include "render/RichText.h"

#include <gtest/gtest.h>

using render::DecodeUtf8;
using render::ParseRichText;
using render::TextRun;

namespace {

// Writes a run as [text|b|size] when bold and [text||size] when not. Code points from 0x80 up all
// become '?', so this form suits ASCII inputs.
std::string Describe(const std::vector<TextRun>& runs) {
    std::string out;
    for (const auto& r : runs) {
        out += "[";
        for (char32_t c : r.text) out += c < 0x80 ? static_cast<char>(c) : '?';
        out += r.bold ? "|b|" : "||";
        out += std::to_string(r.size) + "]";
    }
    return out;
}

}  // namespace

TEST(RichTextTest, OnlyBoldAndSizeAreTags) {
    struct Case {
        const char* input;
        const char* runs;
    };
    // Bold nests by depth: in "<b><b>x</b>y</b>z" the first closing tag leaves one open, so x and
    // y form a single bold run. A size tag that is rejected stays in the text and leaves the size
    // at 20.
    const Case cases[] = {
        {"plain", "[plain||20]"},
        {"a<b>bold</b>c", "[a||20][bold|b|20][c||20]"},
        {"<size=40>big</size> small", "[big||40][ small||20]"},
        {"<b><size=30>x</size>y</b>", "[x|b|30][y|b|20]"},
        {"<b><b>x</b>y</b>z", "[xy|b|20][z||20]"},
        // Anything else stays as written.
        {"<i>it</i>", "[<i>it</i>||20]"},
        {"<size=>x", "[<size=>x||20]"},
        {"<size=abc>x", "[<size=abc>x||20]"},
        {"<size=0>x", "[<size=0>x||20]"},
        {"<size=12", "[<size=12||20]"},
        {"<B>x", "[<B>x||20]"},
        {"a < b > c", "[a < b > c||20]"},
        // Closing what is not open does nothing.
        {"</b>x</size>", "[x||20]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Describe(ParseRichText(c.input, 20)), c.runs) << c.input;
    }
}

TEST(RichTextTest, WithoutRichTextTheTagsAreText) {
    EXPECT_EQ(Describe(ParseRichText("<b>x</b>", 20, false, false)), "[<b>x</b>||20]");
    // The third argument is the style the text starts with and the fourth turns tags on or off, so
    // bold can come from outside while tags are plain text.
    EXPECT_EQ(Describe(ParseRichText("x", 20, true, false)), "[x|b|20]");
}

TEST(RichTextTest, DecodesUtf8AndReplacesMalformedBytes) {
    struct Case {
        const char* what;
        std::string input;
        std::u32string output;
    };
    // Malformed input costs one U+FFFD per byte, not per sequence: E2 82 without its third byte
    // gives two. The literal with A0 is split in front of the 2 because a hex escape would
    // otherwise take that digit in.
    const Case cases[] = {
        {"two-byte", "caf\xC3\xA9", U"caf\u00E9"},
        {"no-break space", "1\xC2\xA0" "2", U"1\u00A02"},
        {"three-byte", "\xE2\x82\xAC", U"\u20AC"},
        {"four-byte", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"stray continuation", "a\x80z", U"a\uFFFDz"},
        {"cut short at the end", "a\xE2\x82", U"a\uFFFD\uFFFD"},
        {"overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"invalid lead", "\xFF", U"\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.input), c.output) << c.what;
    }
}
