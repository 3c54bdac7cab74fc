/*
 * Supplies the pictures and paths that tiles and panels load from. It draws the shared placeholder
 * in memory, joins folder and file name after checking the name, decides whether a loaded texture
 * counts as failed, and sizes a logo by its aspect ratio.
 */
#include "ui/TileTextures.h"

#include <memory>

#include "content/CacheFileNames.h"
#include "engine/Debug.h"

namespace ui {

engine::TexturePtr PlaceholderTexture() {
    // Weakly held: the picture lives while some tile, panel or browser shows it.
    static std::weak_ptr<engine::Texture> shared;
    if (auto alive = shared.lock()) return alive;
    constexpr int kW = 320, kH = 200;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kW) * kH * 4);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Diagonal stripes of amber and dark grey, the usual "under construction" look.
            const bool stripe = ((x + y) / 20) % 2 == 0;
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
            // With x + y = 25 a pixel is in band 1 and grey; with 45 it is in band 2 and amber.
            p[0] = stripe ? 230 : 50;
            p[1] = stripe ? 170 : 50;
            p[2] = stripe ? 20 : 50;
            p[3] = 255;
        }
    }
    auto texture = std::make_shared<engine::Texture>(kW, kH, std::move(px));
    texture->name = kPlaceholderName;
    // The static keeps no ownership, so the returned pointer is what keeps a new texture alive.
    shared = texture;
    return texture;
}

bool IsPlaceholder(const engine::TexturePtr& texture) {
    // If nobody holds the placeholder, this call builds a fresh one, which cannot equal the
    // argument, and drops it again.
    return texture && texture == PlaceholderTexture();
}

std::optional<std::string> FileIn(const std::string& folder, std::string_view stem, std::string_view extension,
                                  std::string_view who) {
    std::string name(stem);
    name += extension;
    if (!content::CacheFileNames::IsSafe(name) || stem.empty()) {
        engine::Debug::LogWarning(std::string(who) + ": refused a file name that is not one plain name: " + name);
        return std::nullopt;
    }
    return folder + "/" + name;
}

bool FailedTexture(const engine::TexturePtr& texture, bool eitherSide) {
    if (!texture) return true;
    const bool w8 = texture->width() == 8;
    const bool h8 = texture->height() == 8;
    // An 8 x 600 texture fails with eitherSide set and passes without it.
    return eitherSide ? (w8 || h8) : (w8 && h8);
}

engine::Vector2 LogoFit(int w, int h, std::string* logLine) {
    const float a = h == 0 ? 1.0f : static_cast<float>(w) / static_cast<float>(h);
    constexpr float kRatio = 1.3666666f;
    const std::string size = std::to_string(w) + " x " + std::to_string(h);
    if (w < h) {
        if (logLine) *logLine = "LOGO SCALE V " + size;
        return {0.6f * a / kRatio, 0.6f};
    }
    if (a / kRatio >= 1.0f) {
        if (logLine) *logLine = "LOGO SCALE H: " + size;
        // For 400 x 200, a is 2, giving 0.82 wide and 0.6 * 1.3667 / 2 = 0.41 high.
        return {0.82f, 0.6f * kRatio / a};
    }
    if (logLine) *logLine = "LOGO SCALE S " + size;
    // For 250 x 200, a is 1.25, giving 0.6 by 0.48.
    return {0.6f, 0.6f / a};
}

}  // namespace ui
