/*
 * Turns marked-up text into positioned glyphs and then into pixels. Arrange does the shared work:
 * it parses the runs, renders their glyphs into a cache, breaks the characters into lines and
 * places them on baselines. Measure returns only the resulting size, while Rasterize also blends
 * the cached coverage into a texture. The layout points into the glyph cache, which Arrange clears
 * on entry, so a layout must be used up before the next call.
 */
#include "render/TextRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "render/RichText.h"

namespace render {

namespace {

// FreeType gives these values in 1/64 pixel, so 1216 becomes 19.
float FromFixed(FT_Pos value) { return static_cast<float>(value) / 64.0f; }

// The no-break space counts as well, so a line can break after it and it adds nothing to the width
// at a line's end.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x00A0; }

}  // namespace

// The glyph pointers refer to entries of glyphs_ and are valid until the next Arrange. The size
// starts at 1 x 1, the smallest texture made.
struct TextRasterizer::Layout {
    std::vector<Placed> glyphs;
    int width = 1;
    int height = 1;
};

void TextRasterizer::LibraryDeleter::operator()(FT_LibraryRec_* library) const { FT_Done_FreeType(library); }
void TextRasterizer::FaceDeleter::operator()(FT_FaceRec_* face) const { FT_Done_Face(face); }

std::unique_ptr<TextRasterizer> TextRasterizer::Create(const Fonts& fonts, std::string& error) {
    std::unique_ptr<TextRasterizer> r(new TextRasterizer());
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "FreeType: cannot start";
        return nullptr;
    }
    // Ownership passes to the object before the fonts load, so an early return below still closes
    // the library.
    r->library_.reset(library);
    auto load = [&](const std::string& path, std::unique_ptr<FT_FaceRec_, FaceDeleter>& out) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
            error = "FreeType: cannot load the font " + path;
            return false;
        }
        out.reset(face);
        return true;
    };
    // The regular font loads first, and if it fails the bold one is not tried. The error names the
    // path that failed.
    if (!load(fonts.regular, r->regular_) || !load(fonts.bold, r->bold_)) return nullptr;
    return r;
}

TextRasterizer::~TextRasterizer() {
    // Faces go before their library.
    regular_.reset();
    bold_.reset();
}

FT_FaceRec_* TextRasterizer::FaceFor(bool bold) const { return bold ? bold_.get() : regular_.get(); }

bool TextRasterizer::SetSize(bool bold, int size) {
    // The size is state of the face, shared by all later loads from it, so it must be set again
    // before reading metrics or loading a glyph. A width of 0 means the same as the height.
    return FT_Set_Pixel_Sizes(FaceFor(bold), 0, static_cast<FT_UInt>(size)) == 0;
}

const TextRasterizer::FontMetrics& TextRasterizer::MetricsFor(bool bold, int size) {
    auto key = std::make_pair(bold, size);
    auto it = metrics_.find(key);
    if (it != metrics_.end()) return it->second;
    FontMetrics m;
    if (SetSize(bold, size)) {
        const auto& sm = FaceFor(bold)->size->metrics;
        m.ascender = FromFixed(sm.ascender);
        // FreeType measures upwards, so the descender is normally negative; the sign is turned to
        // make it a depth below the baseline. If the size cannot be set, zero metrics are cached.
        m.descender = -FromFixed(sm.descender);
        m.lineHeight = FromFixed(sm.height);
    }
    return metrics_.emplace(key, m).first->second;
}

const TextRasterizer::Glyph& TextRasterizer::GlyphFor(bool bold, int size, char32_t codePoint) {
    auto key = std::make_tuple(bold, size, codePoint);
    auto it = glyphs_.find(key);
    // References into the map stay valid while more glyphs are added, which lets Arrange keep
    // pointers to them.
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    FT_Face face = FaceFor(bold);
    // A missing glyph draws the font's own placeholder box.
    if (SetSize(bold, size) && FT_Load_Char(face, codePoint, FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        g.advance = FromFixed(slot->advance.x);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        // A glyph without a grey bitmap, such as a space, keeps its advance but has no coverage to
        // draw.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer != nullptr) {
            g.width = static_cast<int>(bitmap.width);
            g.height = static_cast<int>(bitmap.rows);
            g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
            for (int y = 0; y < g.height; ++y) {
                // The pitch is the distance between rows and may exceed the width, so rows are
                // copied one by one into a tightly packed buffer.
                const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
                std::copy(row, row + g.width, g.coverage.begin() + static_cast<std::ptrdiff_t>(y) * g.width);
            }
        }
    }
    return glyphs_.emplace(key, std::move(g)).first->second;
}

TextRasterizer::Layout TextRasterizer::Arrange(std::string_view utf8, const TextStyle& style) {
    // Dropping the caches keeps their memory bounded by one text, but invalidates the pointers in
    // any earlier layout.
    glyphs_.clear();
    metrics_.clear();
    const int baseSize = std::clamp(style.fontSize, 1, kMaxFontSize);
    struct Char {
        char32_t c;
        bool bold;
        int size;
        const Glyph* glyph;
    };
    std::vector<Char> chars;
    for (const auto& run : ParseRichText(utf8, baseSize, style.bold, style.richText)) {
        const int size = std::clamp(run.size, 1, kMaxFontSize);
        // A newline has no glyph, so code that follows a glyph pointer has to rule newlines out
        // first. Sizes from the markup are clamped just like the base size.
        for (char32_t c : run.text) chars.push_back({c, run.bold, size, c == U'\n' ? nullptr : &GlyphFor(run.bold, size, c)});
    }

    // Greedy breaking: a line ends at '\n', or before the word that would
    // overflow the wrap width; a word wider than a whole line breaks inside.
    struct Line {
        std::size_t begin, end;  // chars [begin, end)
        float width;             // without trailing spaces
    };
    std::vector<Line> lines;
    const float wrap = style.wrapWidth > 0 ? static_cast<float>(style.wrapWidth) : 0.0f;
    std::size_t lineBegin = 0;
    float penX = 0.0f;
    std::size_t i = 0;
    // Measures chars [from, to) without the spaces at the end. A result of 0 means the range holds
    // nothing visible, which the breaking below uses to avoid making blank lines.
    auto inkWidth = [&](std::size_t from, std::size_t to) {
        while (to > from && IsSpace(chars[to - 1].c)) --to;
        float w = 0.0f;
        for (std::size_t k = from; k < to; ++k) w += chars[k].glyph ? chars[k].glyph->advance : 0.0f;
        return w;
    };
    while (i < chars.size()) {
        if (chars[i].c == U'\n') {
            lines.push_back({lineBegin, i, inkWidth(lineBegin, i)});
            lineBegin = ++i;
            penX = 0.0f;
            continue;
        }
        if (IsSpace(chars[i].c)) {
            // Spaces move the pen but do not break a line themselves, even past the wrap width;
            // the next word decides.
            penX += chars[i].glyph->advance;
            ++i;
            continue;
        }
        std::size_t wordEnd = i;
        float wordWidth = 0.0f;
        while (wordEnd < chars.size() && chars[wordEnd].c != U'\n' && !IsSpace(chars[wordEnd].c)) {
            wordWidth += chars[wordEnd].glyph->advance;
            ++wordEnd;
        }
        // With 10-pixel characters and a wrap of 100, "aaaa bbbb cccc" has its pen at 100 before
        // the last word. Since 100 + 40 exceeds 100, a line of width 90 is closed and "cccc"
        // starts the next one. A line that holds only spaces is not closed here.
        if (wrap > 0.0f && penX + wordWidth > wrap && inkWidth(lineBegin, i) > 0.0f) {
            // The word moves to a new line; the spaces before it are dropped.
            lines.push_back({lineBegin, i, inkWidth(lineBegin, i)});
            lineBegin = i;
            penX = 0.0f;
        }
        for (; i < wordEnd; ++i) {
            const float advance = chars[i].glyph->advance;
            // Splits a word that does not fit even on its own line: at a wrap of 100, characters
            // 30 wide go three to a line. The i > lineBegin test leaves at least one character on
            // a line, so a glyph wider than the wrap still makes progress.
            if (wrap > 0.0f && penX + advance > wrap && i > lineBegin && inkWidth(lineBegin, i) > 0.0f) {
                lines.push_back({lineBegin, i, inkWidth(lineBegin, i)});
                lineBegin = i;
                penX = 0.0f;
            }
            penX += advance;
        }
    }
    // The last line has no newline to close it. Empty text therefore gives one empty line, and
    // text ending in a newline gets an empty line after it.
    lines.push_back({lineBegin, chars.size(), inkWidth(lineBegin, chars.size())});

    Layout layout;
    float widest = 0.0f;
    for (const auto& line : lines) widest = std::max(widest, line.width);
    const float boxWidth = wrap > 0.0f ? wrap : widest;
    // Negative spacing becomes 0, which stacks the lines on top of each other; an infinite or NaN
    // value becomes 1.
    const float spacing = std::isfinite(style.lineSpacing) ? std::max(style.lineSpacing, 0.0f) : 1.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    for (const auto& line : lines) {
        // The base style's metrics serve only for an empty line, which still needs a height.
        // Otherwise the first character replaces them, so a line of small text is not held to the
        // base height, and the maxima then cover mixed sizes.
        FontMetrics m = MetricsFor(style.bold, baseSize);
        bool first = true;
        for (std::size_t k = line.begin; k < line.end; ++k) {
            const auto& cm = MetricsFor(chars[k].bold, chars[k].size);
            if (first) m = cm;
            first = false;
            m.ascender = std::max(m.ascender, cm.ascender);
            m.descender = std::max(m.descender, cm.descender);
            m.lineHeight = std::max(m.lineHeight, cm.lineHeight);
        }
        // With ascender 30, descender 8, line height 37 and spacing 1, two lines have baselines at
        // 30 and 67, and the text ends at 75.
        const float baseline = top + m.ascender;
        float x = 0.0f;
        // The line width excludes trailing spaces, so they do not push centred or right-aligned
        // text to the left.
        if (style.alignment == TextAlignment::Center) x = (boxWidth - line.width) * 0.5f;
        if (style.alignment == TextAlignment::Right) x = boxWidth - line.width;
        for (std::size_t k = line.begin; k < line.end; ++k) {
            if (chars[k].glyph == nullptr) continue;
            layout.glyphs.push_back({chars[k].glyph, x, baseline});
            x += chars[k].glyph->advance;
        }
        // Overwritten per line, so the height ends at the last line's descender, with no line
        // spacing added below it.
        bottom = baseline + m.descender;
        top += m.lineHeight * spacing;
    }
    // Rounds up so that a fractional last pixel is kept. Whatever lies beyond the largest side is
    // cut off when drawing.
    layout.width = std::clamp(static_cast<int>(std::ceil(boxWidth)), 1, kMaxTextureSide);
    layout.height = std::clamp(static_cast<int>(std::ceil(bottom)), 1, kMaxTextureSide);
    return layout;
}

FrameSize TextRasterizer::Measure(std::string_view utf8, const TextStyle& style) {
    // This runs the full layout, glyph rendering included, so it saves only the pixel work.
    Layout layout = Arrange(utf8, style);
    return {layout.width, layout.height};
}

engine::TexturePtr TextRasterizer::Rasterize(std::string_view utf8, const TextStyle& style) {
    Layout layout = Arrange(utf8, style);
    const auto w = static_cast<std::size_t>(layout.width);
    const auto h = static_cast<std::size_t>(layout.height);
    auto channel = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    const std::uint8_t r = channel(style.color.r);
    const std::uint8_t g = channel(style.color.g);
    const std::uint8_t b = channel(style.color.b);
    const float alpha = std::clamp(std::isnan(style.color.a) ? 0.0f : style.color.a, 0.0f, 1.0f);
    // The buffer starts zeroed, so alpha is 0 wherever no glyph lands. The colour is still written
    // everywhere, because filtering at glyph edges would otherwise mix in black.
    std::vector<std::uint8_t> pixels(w * h * 4);
    for (std::size_t p = 0; p < w * h; ++p) {
        pixels[p * 4] = r;
        pixels[p * 4 + 1] = g;
        pixels[p * 4 + 2] = b;
    }
    for (const auto& placed : layout.glyphs) {
        const Glyph& glyph = *placed.glyph;
        const int ox = static_cast<int>(std::lround(placed.x)) + glyph.left;
        // The glyph's top counts upwards from the baseline while rows count downwards, hence the
        // subtraction: baseline 30 and top 22 put the first row at 8.
        const int oy = static_cast<int>(std::lround(placed.baseline)) - glyph.top;
        for (int y = 0; y < glyph.height; ++y) {
            const int py = oy + y;
            // Glyphs can reach outside the texture, for example with a negative left bearing or in
            // a clamped size, so each pixel is checked before it is written.
            if (py < 0 || py >= layout.height) continue;
            for (int x = 0; x < glyph.width; ++x) {
                const int px = ox + x;
                if (px < 0 || px >= layout.width) continue;
                const auto cover = glyph.coverage[static_cast<std::size_t>(y * glyph.width + x)];
                auto& a = pixels[(static_cast<std::size_t>(py) * w + static_cast<std::size_t>(px)) * 4 + 3];
                const auto value = static_cast<std::uint8_t>(std::lround(cover * alpha));
                // Where glyph boxes overlap the stronger coverage wins, so a later glyph's empty
                // corner cannot erase an earlier one. Coverage 128 at alpha 0.5 gives 64.
                a = std::max(a, value);
            }
        }
    }
    auto texture = std::make_shared<engine::Texture>(layout.width, layout.height, std::move(pixels));
    texture->name = "Text";
    return texture;
}

}  // namespace render
