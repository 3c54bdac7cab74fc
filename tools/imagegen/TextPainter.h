#pragma once
// Draws UTF-8 text into an Image with FreeType (anti-aliased, no hinting
// surprises: the same text, size and font always give the same pixels).
#include <memory>
#include <string>
#include <string_view>

#include "imagegen/Image.h"

namespace imagegen {

// The bold DejaVu face the build found; fonts-dejavu-core provides it.
std::string DefaultFontPath();

class TextPainter {
public:
    // Throws std::runtime_error when FreeType or the font cannot be opened.
    explicit TextPainter(const std::string& fontPath = DefaultFontPath());
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // Advance width in pixels of `text` at `pixelHeight`.
    int Measure(std::string_view text, int pixelHeight);
    // Largest height up to `pixelHeight` at which `text` fits in `maxWidth`.
    int FitHeight(std::string_view text, int pixelHeight, int maxWidth);
    // Draws `text` with its baseline box centred on (cx, cy).
    void DrawCentred(Image& image, std::string_view text, int cx, int cy, int pixelHeight, Color color);

private:
    struct FreeType;
    std::unique_ptr<FreeType> ft_;
};

}  // namespace imagegen
