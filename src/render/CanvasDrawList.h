#pragma once
// Turns the graphics of world-space canvases into draw items: images (a
// sprite, or a plain colour), raw images and texts, each a "UI/Default" quad
// (or fill shape) in its rectangle with the graphic's colour and tint, the
// canvas groups' alpha and the canvas's sorting order, listed in the canvas's
// draw order. Each graphic keeps its mesh and material from frame to frame;
// its mesh is rebuilt only when its shape changes, and its text is
// rasterised again only when the text or its size changes.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Handle.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Rect.h"
#include "render/DrawItem.h"
#include "render/TextTextureCache.h"

namespace render {

class CanvasDrawList {
public:
    // Text is rasterised at this many pixels per unit of its rectangle, less
    // where a line would grow past the largest texture.
    static constexpr float kTextPixelsPerUnit = 2.0f;
    static constexpr const char* kShader = "UI/Default";

    // Without a rasterizer texts are left out.
    explicit CanvasDrawList(std::unique_ptr<TextRasterizer> rasterizer);

    // Appends the items of the canvas's own graphics, in its draw order, on
    // the canvas's layer. Invisible graphics (no alpha, no area) add nothing.
    void Append(const engine::Canvas& canvas, std::uint64_t frame, std::vector<DrawItem>& out);
    // Forgets graphics that no canvas showed this frame, and stale texts.
    void EndFrame(std::uint64_t frame);

    std::size_t graphicCount() const { return entries_.size(); }
    const TextTextureCache& texts() const { return texts_; }

private:
    struct Shape {
        int kind = -1;
        engine::Rect rect;
        engine::Rect uv;
        float amount = 1.0f;
        bool clockwise = true;
        friend bool operator==(const Shape&, const Shape&) = default;
    };
    struct Entry {
        engine::Handle<engine::Graphic> graphic;
        engine::MeshPtr mesh;
        engine::MaterialPtr material;
        Shape shape;
        bool hasGeometry = false;
        std::uint64_t seenFrame = 0;
    };

    Entry& EntryFor(engine::Graphic& graphic);
    // The texture and shape of the graphic; false when it shows nothing.
    bool Describe(engine::Graphic& graphic, std::uint64_t frame, engine::TexturePtr& texture, Shape& shape);
    bool DescribeText(engine::Graphic& graphic, std::uint64_t frame, engine::TexturePtr& texture, Shape& shape);
    void Rebuild(Entry& entry, const Shape& shape);

    TextTextureCache texts_;
    std::unordered_map<const engine::Graphic*, Entry> entries_;
    std::vector<engine::Graphic*> graphics_;
};

}  // namespace render
