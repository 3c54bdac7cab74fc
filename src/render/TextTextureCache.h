#pragma once
// Rasterised texts kept by content: equal texts in equal styles share one
// texture, which is made once and dropped when no frame has asked for it for
// a while. The glyphs are white with their coverage in alpha, so a graphic's
// colour tints them without a new rasterisation.
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Texture.h"
#include "render/TextRasterizer.h"

namespace render {

class TextTextureCache {
public:
    // Frames a texture is kept without being asked for.
    static constexpr std::uint64_t kKeepFrames = 60;

    // Without a rasterizer every request answers nothing.
    explicit TextTextureCache(std::unique_ptr<TextRasterizer> rasterizer);

    bool available() const { return rasterizer_ != nullptr; }
    // The texture of `text` in `style` (its colour ignored); nothing for an
    // empty text or without a rasterizer.
    engine::TexturePtr Get(std::string_view text, const TextStyle& style, std::uint64_t frame);
    // Drops the textures last asked for more than kKeepFrames frames before `frame`.
    void EndFrame(std::uint64_t frame);
    std::size_t size() const { return entries_.size(); }

private:
    struct Key {
        std::string text;
        int fontSize;
        bool bold;
        TextAlignment alignment;
        float lineSpacing;
        int wrapWidth;
        bool richText;
        auto operator<=>(const Key&) const = default;
    };
    struct Entry {
        engine::TexturePtr texture;
        std::uint64_t lastFrame = 0;
    };

    std::unique_ptr<TextRasterizer> rasterizer_;
    std::map<Key, Entry, std::less<>> entries_;
};

}  // namespace render
