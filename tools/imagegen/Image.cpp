/*
 * Stores pixels as one byte vector, channels_ bytes per pixel, row after row, and converts
 * colours. The drawing calls end in Set, which drops points outside the image, so shapes may hang
 * over the edge. Set and FillRect overwrite, alpha included, while Blend reads the old pixel
 * through At and mixes.
 */
#include "imagegen/Image.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace imagegen {

namespace {
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Color FromHsv(float hueDegrees, float saturation, float value, std::uint8_t alpha) {
    float h = std::fmod(hueDegrees, 360.0f);
    // fmod keeps the sign, so -30 becomes 330.
    if (h < 0.0f) h += 360.0f;
    // For hue 25, saturation 0.55 and value 0.8, c is 0.44, x about 0.183 and m 0.36, which in
    // sector 0 gives 204, 139, 92.
    const float c = value * saturation;
    const float x = c * (1.0f - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1.0f));
    const float m = value - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h / 60.0f)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        // Sector 5, and also 6, which appears when adding 360 to a tiny negative hue rounds to
        // 360.
        default: r = c, b = x; break;
    }
    return {ToByte(r + m), ToByte(g + m), ToByte(b + m), alpha};
}

// t is not clamped, so callers keep it in 0..1.
Color Mix(Color a, Color b, float t) {
    auto lerp = [t](std::uint8_t p, std::uint8_t q) {
        return static_cast<std::uint8_t>(std::lround(static_cast<float>(p) + (static_cast<float>(q) - static_cast<float>(p)) * t));
    };
    return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

Image::Image(int width, int height, int channels, Color fill) : width_(width), height_(height), channels_(channels) {
    // Checked before the resize, where a negative size would turn into a huge unsigned one.
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) throw std::invalid_argument("bad image shape");
    pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(channels));
    FillRect(0, 0, width, height, fill);
}

// Unlike Set this does not check bounds, so x and y must lie inside the image.
Color Image::At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) *
                          static_cast<std::size_t>(channels_);
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], channels_ == 4 ? pixels_[i + 3] : std::uint8_t{255}};
}

void Image::Set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) *
                          static_cast<std::size_t>(channels_);
    pixels_[i] = c.r;
    pixels_[i + 1] = c.g;
    pixels_[i + 2] = c.b;
    if (channels_ == 4) pixels_[i + 3] = c.a;
}

void Image::Blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const float alpha = std::clamp(coverage, 0.0f, 1.0f) * (static_cast<float>(c.a) / 255.0f);
    if (alpha <= 0.0f) return;
    const Color dst = At(x, y);
    // Straight-alpha "over".
    const float da = static_cast<float>(dst.a) / 255.0f;
    // oa cannot be zero here since alpha is above zero, so the division below holds. Over a fully
    // transparent pixel the source colour comes through unchanged: white at coverage 0.5 stays
    // white with alpha 128.
    const float oa = alpha + da * (1.0f - alpha);
    auto channel = [&](std::uint8_t src, std::uint8_t d) {
        return ToByte((static_cast<float>(src) * alpha + static_cast<float>(d) * da * (1.0f - alpha)) / (255.0f * oa));
    };
    const Color out{channel(c.r, dst.r), channel(c.g, dst.g), channel(c.b, dst.b), ToByte(oa)};
    Set(x, y, out);
}

void Image::FillRect(int x, int y, int w, int h, Color c) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) Set(xx, yy, c);
}

}  // namespace imagegen
