/*
 * Rasterizes and measures short strings and checks the results by size and by where the ink lies,
 * not against stored images. That keeps the tests independent of exact glyph shapes: most
 * expectations compare two measurements or allow a range. The fixture builds one rasterizer with
 * the default fonts, and its style helper supplies the base size that the tests then vary. Tests
 * that need pixels go through a scan of the alpha channel, while the others only call Measure.
 */
#include "render/TextRasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>

using render::TextAlignment;
using render::TextRasterizer;
using render::TextStyle;

namespace {

// The bounds start inverted, so the first inked pixel sets all four. With no ink they keep these
// values (minX huge, maxX -1), so they mean something only when pixels is above zero.
struct Ink {
    int pixels = 0;
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

Ink InkOf(const engine::Texture& t) {
    Ink ink;
    for (int y = 0; y < t.height(); ++y) {
        for (int x = 0; x < t.width(); ++x) {
            // Alpha is the fourth byte of each pixel: in a texture 10 wide, x = 2, y = 1 is read
            // at (10 + 2) * 4 + 3 = 51. The threshold leaves out the faint rim of antialiased
            // glyphs.
            if (t.pixels()[static_cast<std::size_t>((y * t.width() + x) * 4 + 3)] > 64) {
                ++ink.pixels;
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
        }
    }
    return ink;
}

class TextRasterizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        text = TextRasterizer::Create({}, error);
        // A fatal failure here stops the test body from running, so the tests can use the
        // rasterizer unchecked.
        ASSERT_TRUE(text) << error;
    }
    TextStyle Style(int size = 24) {
        TextStyle s;
        s.fontSize = size;
        return s;
    }
    std::unique_ptr<TextRasterizer> text;
};

}  // namespace

TEST_F(TextRasterizerTest, DrawsGlyphsInTheTextColour) {
    TextStyle style = Style();
    style.color = {1.0f, 0.5f, 0.0f, 1.0f};
    auto t = text->Rasterize("Hello", style);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pixels().size(), static_cast<std::size_t>(t->width() * t->height() * 4));
    Ink ink = InkOf(*t);
    EXPECT_GT(ink.pixels, 50);
    // The colour is expected at the first pixel whether or not a glyph covers it, because coverage
    // is kept in alpha alone. The green value 0.5 becomes 127.5 and is rounded up to 128.
    EXPECT_EQ(t->pixels()[0], 255);
    EXPECT_EQ(t->pixels()[1], 128);
    EXPECT_EQ(t->pixels()[2], 0);
    // The texture is as tall as a line of the font and as wide as the word.
    EXPECT_GE(t->height(), 24);
    EXPECT_LE(t->height(), 40);
    EXPECT_GT(t->width(), 40);
    EXPECT_LE(ink.maxX, t->width() - 1);

    auto empty = text->Rasterize("", style);
    EXPECT_GE(empty->width(), 1);
    EXPECT_EQ(InkOf(*empty).pixels, 0);
}

TEST_F(TextRasterizerTest, BoldIsWiderAndSizeIsTaller) {
    const auto plain = text->Measure("Hello world", Style());
    const auto bold = text->Measure("<b>Hello world</b>", Style());
    const auto big = text->Measure("<size=48>Hello world</size>", Style());
    const auto mixed = text->Measure("Hello <size=48>world</size>", Style());
    EXPECT_GT(bold.width, plain.width);
    // Bold may widen a line but not change its height, or a bold word would shift the lines around
    // it.
    EXPECT_EQ(bold.height, plain.height);
    // Size 48 is twice the base of 24; asking for only one and a half times leaves room for
    // rounding and font metrics.
    EXPECT_GT(big.height, plain.height * 3 / 2);
    EXPECT_GT(big.width, plain.width * 3 / 2);
    // One large word makes its whole line tall.
    EXPECT_EQ(mixed.height, big.height);

    TextStyle boldStyle = Style();
    boldStyle.bold = true;
    // The style flag and the tag must lead to the same widths.
    EXPECT_EQ(text->Measure("Hello world", boldStyle).width, bold.width);
}

TEST_F(TextRasterizerTest, UnknownTagsAreDrawnAsText) {
    TextStyle literal = Style();
    // With rich text off every character is measured, which gives the reference for a tag that
    // isn't recognised. The bold tag shows the opposite: it adds width only when taken literally.
    literal.richText = false;
    EXPECT_EQ(text->Measure("<i>Hi</i>", Style()).width, text->Measure("<i>Hi</i>", literal).width);
    EXPECT_GT(text->Measure("<i>Hi</i>", Style()).width, text->Measure("Hi", Style()).width);
    EXPECT_GT(text->Measure("<b>Hi</b>", literal).width, text->Measure("<b>Hi</b>", Style()).width);
}

TEST_F(TextRasterizerTest, WrapsWordsToTheWidth) {
    TextStyle style = Style();
    const auto oneLine = text->Measure("one two three four five", style);
    // Half the width of the whole text can't hold it on one line, so at least two lines must come
    // out.
    style.wrapWidth = oneLine.width / 2;
    auto t = text->Rasterize("one two three four five", style);
    // A wrapped texture takes the full wrap width even when its lines are shorter, which leaves
    // the space that alignment needs.
    EXPECT_EQ(t->width(), style.wrapWidth);
    EXPECT_GE(t->height(), oneLine.height * 2);
    Ink ink = InkOf(*t);
    EXPECT_LT(ink.maxX, t->width());

    // A word longer than a line breaks inside it rather than overflowing.
    style.wrapWidth = 40;
    auto word = text->Rasterize("Incomprehensibilities", style);
    EXPECT_EQ(word->width(), 40);
    EXPECT_GE(word->height(), oneLine.height * 3);

    // Explicit line breaks, and spacing between lines.
    style.wrapWidth = 0;
    const auto two = text->Measure("a\nb", style);
    style.lineSpacing = 2.0f;
    const auto spaced = text->Measure("a\nb", style);
    // Two pixels of slack, since the height of a two-line text need not be exactly twice that of a
    // single line.
    EXPECT_GE(two.height, oneLine.height * 2 - 2);
    EXPECT_GT(spaced.height, two.height);
}

TEST_F(TextRasterizerTest, AlignsLinesInTheBox) {
    const int width = 300;
    // The empty space left of the ink minus the space right of it.
    struct Case {
        TextAlignment alignment;
        int minDifference, maxDifference;
    };
    const Case cases[] = {
        {TextAlignment::Left, -width, -200}, {TextAlignment::Center, -4, 4}, {TextAlignment::Right, 200, width}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        TextStyle style = Style();
        style.wrapWidth = width;
        style.alignment = c.alignment;
        Ink ink = InkOf(*text->Rasterize("Hi", style));
        // For ink from 0 to 25 in the 300 wide box this is 0 - (299 - 25) = -274, within the range
        // for Left. Right mirrors it, and Center allows 4 pixels for rounding and uneven glyph
        // margins.
        const int difference = ink.minX - (width - 1 - ink.maxX);
        EXPECT_GE(difference, c.minDifference);
        EXPECT_LE(difference, c.maxDifference);
    }
}

// Reading the two bytes as two characters would add about a whole glyph, far more than the one
// pixel allowed.
TEST_F(TextRasterizerTest, Utf8IsReadByCodePoint) {
    // One glyph for the two bytes of e-acute, about as wide as a plain e.
    EXPECT_NEAR(text->Measure("caf\xC3\xA9", Style()).width, text->Measure("cafe", Style()).width, 1);
    // Malformed input draws a replacement glyph instead of failing.
    EXPECT_GT(InkOf(*text->Rasterize("a\xFFz", Style())).pixels, 0);
}

TEST_F(TextRasterizerTest, HugeSizesAreCapped) {
    auto t = text->Rasterize("<size=999999>W</size>", Style());
    EXPECT_LE(t->height(), TextRasterizer::kMaxTextureSide);
    EXPECT_LE(t->width(), TextRasterizer::kMaxTextureSide);
    // The size has to be reduced rather than the text dropped, so some ink must remain.
    EXPECT_GT(InkOf(*t).pixels, 0);
}

TEST(TextRasterizerFontsTest, MissingFontIsAnError) {
    std::string error;
    TextRasterizer::Fonts fonts;
    // Only the bold font is replaced, so one bad file is enough to make creation fail, and the
    // error must name its path.
    fonts.bold = "/nonexistent/font.ttf";
    EXPECT_FALSE(TextRasterizer::Create(fonts, error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
}
