/*
 * Draws UTF-8 text with FreeType. DrawCentred measures the line, then renders the glyphs one by
 * one and blends their grey coverage into the image. Measure, FitHeight and DrawCentred share the
 * one face in ft_, and Measure leaves it set to the height it was given, so DrawCentred has to
 * call it before it reads the metrics or loads a glyph.
 */
#include "imagegen/TextPainter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>
#include <vector>

#ifndef ZIRKO_IMAGEGEN_FONT
#define ZIRKO_IMAGEGEN_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace imagegen {

std::string DefaultFontPath() { return ZIRKO_IMAGEGEN_FONT; }

struct TextPainter::FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeType() {
        // The face belongs to the library, so it goes first. The null checks cover a constructor
        // that threw halfway.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

// Code points of a UTF-8 text; a broken sequence becomes U+FFFD.
std::vector<char32_t> Decode(std::string_view s) {
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: for E2 82 AC the mask is 0x0F and cp goes 0x2,
        // 0x82, 0x20AC.
        char32_t cp = len == 1 ? b : (b & (0x7Fu >> len));
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        out.push_back(ok ? cp : U'\uFFFD');
        // After a broken sequence only one byte is skipped, so a valid character right behind it
        // is still found.
        i += ok ? len : 1;
    }
    return out;
}

}  // namespace

TextPainter::TextPainter(const std::string& fontPath) : ft_(std::make_unique<FreeType>()) {
    if (FT_Init_FreeType(&ft_->library) != 0) throw std::runtime_error("FreeType cannot start");
    if (FT_New_Face(ft_->library, fontPath.c_str(), 0, &ft_->face) != 0)
        throw std::runtime_error("cannot open font " + fontPath);
}

// Defined here because unique_ptr needs the complete FreeType type to delete it.
TextPainter::~TextPainter() = default;

int TextPainter::Measure(std::string_view text, int pixelHeight) {
    FT_Set_Pixel_Sizes(ft_->face, 0, static_cast<FT_UInt>(pixelHeight));
    long width = 0;
    for (char32_t cp : Decode(text)) {
        if (FT_Load_Char(ft_->face, cp, FT_LOAD_DEFAULT) != 0) continue;
        width += ft_->face->glyph->advance.x;
    }
    // Advances are in 1/64 pixel; summing before the shift keeps the fractions.
    return static_cast<int>(width >> 6);
}

int TextPainter::FitHeight(std::string_view text, int pixelHeight, int maxWidth) {
    // Shrinks by a tenth each time, 170, 153, 137, and stops at 6 or below even if the text is
    // still too wide.
    int h = pixelHeight;
    while (h > 6 && Measure(text, h) > maxWidth) h = h * 9 / 10;
    return h;
}

void TextPainter::DrawCentred(Image& image, std::string_view text, int cx, int cy, int pixelHeight, Color color) {
    const int width = Measure(text, pixelHeight);  // also sets the size
    FT_Face face = ft_->face;
    const long ascender = face->size->metrics.ascender >> 6;
    const long descender = face->size->metrics.descender >> 6;  // negative
    long penX = cx - width / 2;
    // y grows downwards: with ascender 10 and descender -2 the baseline is cy + 4, so the line
    // spans cy - 6 to cy + 6.
    const long baseline = cy + (ascender + descender) / 2;
    for (char32_t cp : Decode(text)) {
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row) {
            for (unsigned col = 0; col < bm.width; ++col) {
                // pitch is the byte step between rows and can exceed the width.
                const unsigned char v = bm.buffer[static_cast<long>(row) * bm.pitch + col];
                if (v == 0) continue;
                image.Blend(static_cast<int>(penX + g->bitmap_left + static_cast<long>(col)),
                            static_cast<int>(baseline - g->bitmap_top + static_cast<long>(row)), color,
                            static_cast<float>(v) / 255.0f);
            }
        }
        penX += g->advance.x >> 6;
    }
}

}  // namespace imagegen
