/*
 * Walks a canvas's graphics and emits a draw item for each one that shows something. Append asks
 * Describe for the texture and shape, takes the cached mesh and material from EntryFor, and calls
 * Rebuild only if the shape differs from the cached one. EndFrame must run after all canvases of a
 * frame were appended with the same frame number, because it drops each entry that does not carry
 * that number.
 */
#include "render/CanvasDrawList.h"

#include <algorithm>
#include <cmath>

#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "engine/TextAnchor.h"
#include "render/UiGeometry.h"

namespace render {

namespace {

// Stored in Shape::kind, whose default of -1 matches none of these, so a fresh entry differs from
// any described shape and gets its geometry built.
enum Kind { kRectangle = 0, kHorizontalFill = 1, kRadialFill = 2 };

const engine::Rect kWholeTexture{0.0f, 0.0f, 1.0f, 1.0f};

bool HasArea(const engine::Rect& r) { return r.width > 0.0f && r.height > 0.0f; }

TextAlignment HorizontalAlignment(engine::TextAnchor anchor) {
    const float f = engine::HorizontalFraction(anchor);
    return f < 0.25f ? TextAlignment::Left : f < 0.75f ? TextAlignment::Center : TextAlignment::Right;
}

}  // namespace

CanvasDrawList::CanvasDrawList(std::unique_ptr<TextRasterizer> rasterizer) : texts_(std::move(rasterizer)) {}

CanvasDrawList::Entry& CanvasDrawList::EntryFor(engine::Graphic& graphic) {
    Entry& e = entries_[&graphic];
    // A graphic made where a destroyed one lived starts afresh.
    if (e.graphic.get() != &graphic) {
        // A newly inserted entry takes this path as well. Resetting the shape forces a rebuild,
        // and the new mesh and material leave alone any draw item that still shares the old ones.
        e = Entry{};
        e.graphic = engine::Handle<engine::Graphic>(graphic);
        e.mesh = std::make_shared<engine::Mesh>();
        e.mesh->name = graphic.gameObject().name();
        e.material = std::make_shared<engine::Material>(kShader);
    }
    return e;
}

// Expects shape.rect to hold the graphic's rectangle with a positive area, as Describe ensures;
// the width is used as a divisor. On success the rectangle is replaced by the one the texture
// covers.
bool CanvasDrawList::DescribeText(engine::Graphic& graphic, std::uint64_t frame, engine::TexturePtr& texture,
                                  Shape& shape) {
    auto& text = static_cast<engine::Text&>(graphic);
    const engine::Rect rect = shape.rect;
    if (text.text().empty() || text.fontSize() <= 0 || !texts_.available()) return false;
    // Lines as wide as the rectangle, unless that would make too wide a texture.
    float scale = kTextPixelsPerUnit;
    if (rect.width * scale > static_cast<float>(TextRasterizer::kMaxTextureSide)) {
        scale = static_cast<float>(TextRasterizer::kMaxTextureSide) / rect.width;
    }
    TextStyle style;
    // Font size and wrap width use the same scale, so lines break alike at any resolution. At
    // scale 2, size 14 becomes 28 pixels and a width of 100 units wraps at 200. The lower bound of
    // 1 keeps tiny text from rounding to zero.
    style.fontSize = std::clamp(static_cast<int>(std::lround(static_cast<float>(text.fontSize()) * scale)), 1,
                                TextRasterizer::kMaxFontSize);
    style.bold = text.fontStyle() == engine::FontStyle::Bold;
    style.alignment = HorizontalAlignment(text.alignment());
    style.wrapWidth = std::max(1, static_cast<int>(std::lround(rect.width * scale)));
    style.richText = text.supportRichText();
    texture = texts_.Get(text.text(), style, frame);
    if (!texture) return false;
    // The texture spans the rectangle's width; its height sits by the vertical alignment.
    const float height = static_cast<float>(texture->height()) / scale;
    const float width = static_cast<float>(texture->width()) / scale;
    const float below = 1.0f - engine::VerticalFraction(text.alignment());
    // Places the texture, converted back to units, by the alignment. A 60 pixel high texture at
    // scale 2 is 30 units; centred in a height of 100 it starts (100 - 30) * 0.5 = 35 above the
    // bottom. Text taller than the rectangle makes the difference negative and spills over its
    // edges.
    shape.rect = engine::Rect{rect.x + (rect.width - width) * engine::HorizontalFraction(text.alignment()),
                              rect.y + (rect.height - height) * below, width, height};
    shape.kind = kRectangle;
    shape.uv = kWholeTexture;
    return true;
}

bool CanvasDrawList::Describe(engine::Graphic& graphic, std::uint64_t frame, engine::TexturePtr& texture,
                              Shape& shape) {
    const auto* rt = graphic.GetComponent<engine::RectTransform>();
    if (!rt) return false;
    shape.rect = rt->rect();
    if (!HasArea(shape.rect)) return false;
    shape.kind = kRectangle;
    shape.uv = kWholeTexture;
    if (auto* image = dynamic_cast<engine::Image*>(&graphic)) {
        texture = image->mainTexture();
        if (texture && image->sprite && HasArea(image->sprite->rect) && texture->width() > 0 &&
            texture->height() > 0) {
            const engine::Rect& s = image->sprite->rect;
            const auto w = static_cast<float>(texture->width());
            const auto h = static_cast<float>(texture->height());
            // Turns the sprite's pixel rectangle into texture fractions: a 64x32 sprite at (64, 0)
            // in a 256x128 texture gives (0.25, 0, 0.25, 0.25). Without a usable sprite the whole
            // texture stays selected.
            shape.uv = engine::Rect{s.x / w, s.y / h, s.width / w, s.height / h};
            // The aspect is the sprite's own, not that of the texture holding it.
            if (image->preserveAspect) shape.rect = FitAspect(shape.rect, s.width / s.height);
        }
        if (image->type == engine::ImageType::Filled) {
            // Each fill method other than Horizontal is drawn as a radial fill.
            shape.kind = image->fillMethod == engine::FillMethod::Horizontal ? kHorizontalFill : kRadialFill;
            shape.amount = image->fillAmount();
            shape.clockwise = image->fillClockwise;
            // Written as a negation so that NaN is rejected along with zero and negative amounts.
            if (!(shape.amount > 0.0f)) return false;
        }
        return true;
    }
    if (auto* raw = dynamic_cast<engine::RawImage*>(&graphic)) {
        texture = raw->texture;
        shape.uv = raw->uvRect;
        // The texture may be null here, which still counts as something to draw.
        return true;
    }
    if (dynamic_cast<engine::Text*>(&graphic)) return DescribeText(graphic, frame, texture, shape);
    return false;
}

void CanvasDrawList::Rebuild(Entry& entry, const Shape& shape) {
    UiGeometry geometry;
    switch (shape.kind) {
        case kHorizontalFill:
            HorizontalFillGeometry(shape.rect, shape.uv, shape.amount, geometry);
            break;
        case kRadialFill:
            RadialFillGeometry(shape.rect, shape.uv, shape.amount, shape.clockwise, geometry);
            break;
        default:
            RectangleGeometry(shape.rect, shape.uv, geometry);
            break;
    }
    // Writes into the entry's existing mesh, so items that share it see the new geometry.
    geometry.WriteTo(*entry.mesh);
    entry.shape = shape;
    // Remembered so that a shape without triangles is skipped on later frames without another
    // rebuild.
    entry.hasGeometry = !geometry.indices.empty();
}

void CanvasDrawList::Append(const engine::Canvas& canvas, std::uint64_t frame, std::vector<DrawItem>& out) {
    canvas.GetGraphics(graphics_);
    const int layer = canvas.gameObject().layer();
    for (engine::Graphic* graphic : graphics_) {
        const float groupAlpha = engine::CanvasGroup::Effective(graphic->gameObject()).alpha;
        const engine::Color& tint = graphic->tintColor();
        const engine::Color color{graphic->color.r * tint.r, graphic->color.g * tint.g, graphic->color.b * tint.b,
                                  graphic->color.a * tint.a};
        // Checked before Describe, so hidden text is not rasterised. A skipped graphic is not
        // marked as seen either: if it stays hidden for a frame, EndFrame drops its entry and it
        // is built anew when it returns.
        if (!(color.a * groupAlpha > 0.0f)) continue;
        engine::TexturePtr texture;
        Shape shape;
        if (!Describe(*graphic, frame, texture, shape)) continue;
        Entry& entry = EntryFor(*graphic);
        // Set before the geometry check, so an entry with an empty mesh stays cached too.
        entry.seenFrame = frame;
        if (!(entry.shape == shape)) Rebuild(entry, shape);
        if (!entry.hasGeometry) continue;
        if (entry.material->mainTexture() != texture) entry.material->SetMainTexture(texture);
        // The group alpha is left out here because the item carries it separately; multiplying it
        // in would apply it twice.
        entry.material->SetColor(color);
        DrawItem item;
        item.mesh = entry.mesh;
        item.material = entry.material;
        item.model = graphic->transform().localToWorldMatrix();
        item.layer = layer;
        item.sortingOrder = canvas.sortingOrder;
        item.groupAlpha = groupAlpha;
        out.push_back(std::move(item));
    }
}

void CanvasDrawList::EndFrame(std::uint64_t frame) {
    // The map is keyed by raw pointers, so entries of destroyed graphics go even if they were seen
    // this frame.
    std::erase_if(entries_, [frame](const auto& e) { return e.second.seenFrame != frame || e.second.graphic.expired(); });
    texts_.EndFrame(frame);
}

}  // namespace render
