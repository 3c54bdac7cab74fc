/*
 * Serves text textures from a map keyed by text and style, rasterising on a miss. Each request
 * stamps its entry with the caller's frame, and the end-of-frame sweep erases by that stamp. Both
 * calls need the same rising frame counter.
 */
#include "render/TextTextureCache.h"

namespace render {

TextTextureCache::TextTextureCache(std::unique_ptr<TextRasterizer> rasterizer) : rasterizer_(std::move(rasterizer)) {}

engine::TexturePtr TextTextureCache::Get(std::string_view text, const TextStyle& style, std::uint64_t frame) {
    if (!rasterizer_ || text.empty()) return nullptr;
    Key key{std::string(text), style.fontSize, style.bold,     style.alignment,
            style.lineSpacing, style.wrapWidth, style.richText};
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        TextStyle white = style;
        white.color = engine::Color::White();
        engine::TexturePtr texture = rasterizer_->Rasterize(text, white);
        // A failure is not stored, so the next request tries again.
        if (!texture) return nullptr;
        texture->name = "Text";
        it = entries_.emplace(std::move(key), Entry{std::move(texture), frame}).first;
    }
    it->second.lastFrame = frame;
    return it->second.texture;
}

void TextTextureCache::EndFrame(std::uint64_t frame) {
    // An entry stamped 10 survives frame 70 and goes at 71.
    std::erase_if(entries_, [frame](const auto& e) { return e.second.lastFrame + kKeepFrames < frame; });
}

}  // namespace render
