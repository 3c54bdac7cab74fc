/*
 * Draws each icon by testing a grid of sample points in every pixel against a shape and storing
 * the share that falls inside as alpha. Play and Pause supply just the shape test, in coordinates
 * from 0 to 1, so the proportions hold at any size.
 */
#include "app/VideoButtonIcons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {

namespace {

constexpr int kSamples = 4;  // per pixel and axis

// `inside` takes (x, y) in 0..1 with y upwards; the texture's rows run top to bottom.
engine::SpritePtr Draw(int size, const std::string& name, const std::function<bool(float, float)>& inside) {
    // A size of zero or less gives a 1 by 1 texture instead of an empty one.
    const int n = std::max(size, 1);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * 4);
    const float step = 1.0f / static_cast<float>(n * kSamples);
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col) {
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float x = (static_cast<float>(col * kSamples + sx) + 0.5f) * step;
                    // Row 0 is the top, so y is flipped: at size 64 the step is 1/256 and the
                    // first sample lies at y = 1 - 0.5/256, about 0.998.
                    const float y = 1.0f - (static_cast<float>(row * kSamples + sy) + 0.5f) * step;
                    if (inside(x, y)) ++covered;
                }
            }
            const std::size_t at = (static_cast<std::size_t>(row) * static_cast<std::size_t>(n) +
                                    static_cast<std::size_t>(col)) * 4;
            // Clear pixels are white too, so blending between neighbours does not darken the
            // edges.
            rgba[at] = rgba[at + 1] = rgba[at + 2] = 255;
            // With 16 samples, 8 inside give 8 * 255 / 16 = 127 and all 16 give 255.
            rgba[at + 3] = static_cast<std::uint8_t>(covered * 255 / (kSamples * kSamples));
        }
    }
    auto texture = std::make_shared<engine::Texture>(n, n, std::move(rgba));
    texture->name = name;
    return engine::Sprite::Create(std::move(texture), name);
}

}  // namespace

engine::SpritePtr VideoButtonIcons::Play(int size) {
    // Apex at the right, the upright side at the left, centred by its area.
    return Draw(size, "sprPlay", [](float x, float y) {
        constexpr float left = 0.3f, right = 0.78f, bottom = 0.22f, top = 0.78f;
        if (x < left || x > right) return false;
        // The half height falls evenly from 0.28 at the left side to 0.14 at x = 0.54 and 0 at the
        // apex.
        const float half = (top - bottom) * 0.5f * (right - x) / (right - left);
        return std::abs(y - 0.5f) <= half;
    });
}

engine::SpritePtr VideoButtonIcons::Pause(int size) {
    return Draw(size, "sprPause", [](float x, float y) {
        if (y < 0.22f || y > 0.78f) return false;
        return (x >= 0.26f && x <= 0.43f) || (x >= 0.57f && x <= 0.74f);
    });
}

}  // namespace app
