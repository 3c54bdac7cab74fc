#pragma once
// Lays out UTF-8 text with FreeType and the DejaVu fonts into a CPU texture
// (RGBA8, rows top to bottom, the colour in every pixel and the glyph
// coverage in alpha) that the UI draws as a quad. Understands <b> and
// <size=N> (see RichText.h), wraps words to a width, aligns lines and spaces
// them. Not thread-safe: one rasterizer per thread.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/Math.h"
#include "engine/Texture.h"
#include "render/RenderTypes.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace render {

enum class TextAlignment { Left, Center, Right };

struct TextStyle {
    // Pixels per em.
    int fontSize = 32;
    bool bold = false;
    TextAlignment alignment = TextAlignment::Left;
    // A multiple of the font's line height.
    float lineSpacing = 1.0f;
    engine::Color color = engine::Color::White();
    // Pixels; lines wider than this break between words (or inside a word
    // too long for a line). 0: lines break only at '\n'.
    int wrapWidth = 0;
    bool richText = true;
};

class TextRasterizer {
public:
    // Font sizes are kept to this, and textures to kMaxTextureSide a side.
    static constexpr int kMaxFontSize = 512;
    static constexpr int kMaxTextureSide = 4096;

    struct Fonts {
        std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    };

    // Nothing and a reason when FreeType or a font cannot be loaded.
    static std::unique_ptr<TextRasterizer> Create(const Fonts& fonts, std::string& error);
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // The texture is as wide as the wrap width (or the widest line) and as
    // tall as the lines; at least 1 x 1.
    engine::TexturePtr Rasterize(std::string_view utf8, const TextStyle& style);
    // The size Rasterize would make, without drawing.
    FrameSize Measure(std::string_view utf8, const TextStyle& style);

private:
    struct LibraryDeleter {
        void operator()(FT_LibraryRec_* library) const;
    };
    struct FaceDeleter {
        void operator()(FT_FaceRec_* face) const;
    };
    struct Glyph {
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;
        float advance = 0.0f;
        std::vector<unsigned char> coverage;
    };
    struct FontMetrics {
        float ascender = 0.0f;
        float descender = 0.0f;  // positive, below the baseline
        float lineHeight = 0.0f;
    };
    struct Placed {
        const Glyph* glyph;
        float x;
        float baseline;
    };
    struct Layout;

    TextRasterizer() = default;
    FT_FaceRec_* FaceFor(bool bold) const;
    const Glyph& GlyphFor(bool bold, int size, char32_t codePoint);
    const FontMetrics& MetricsFor(bool bold, int size);
    bool SetSize(bool bold, int size);
    Layout Arrange(std::string_view utf8, const TextStyle& style);

    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library_;
    std::unique_ptr<FT_FaceRec_, FaceDeleter> regular_;
    std::unique_ptr<FT_FaceRec_, FaceDeleter> bold_;
    // Kept per call: the glyphs and metrics of one layout.
    std::map<std::tuple<bool, int, char32_t>, Glyph> glyphs_;
    std::map<std::pair<bool, int>, FontMetrics> metrics_;
};

}  // namespace render
