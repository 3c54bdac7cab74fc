#pragma once
// An 8-bit raster, RGB or RGBA, rows top to bottom, with the few drawing
// operations the test images need.
#include <cstdint>
#include <vector>

namespace imagegen {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Hue in degrees, saturation and value in 0..1.
Color FromHsv(float hueDegrees, float saturation, float value, std::uint8_t alpha = 255);
Color Mix(Color a, Color b, float t);

class Image {
public:
    Image(int width, int height, int channels, Color fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    int channels() const { return channels_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    Color At(int x, int y) const;
    void Set(int x, int y, Color c);
    // Draws `c` over the pixel with coverage 0..1 (multiplied by c.a); outside pixels are ignored.
    void Blend(int x, int y, Color c, float coverage);
    void FillRect(int x, int y, int w, int h, Color c);

private:
    int width_;
    int height_;
    int channels_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace imagegen
