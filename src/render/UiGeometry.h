#pragma once
// The shapes a canvas graphic is drawn as, in its rectangle's plane (local
// x right, y up, z 0): the whole rectangle, the left part a horizontal fill
// shows, or the pie a radial fill shows (from the top, clockwise as the
// viewer sees it unless told otherwise). Texture coordinates follow the
// shape inside the part of the texture that is shown.
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/Mesh.h"
#include "engine/Rect.h"

namespace render {

struct UiGeometry {
    std::vector<engine::Vector3> vertices;
    std::vector<engine::Vector2> uv;
    std::vector<std::uint32_t> indices;

    void Clear();
    // Replaces the mesh's vertices, uvs and triangles (one sub-mesh).
    void WriteTo(engine::Mesh& mesh) const;
};

// `uv` is the shown part of the texture, (0, 0) lower-left.
void RectangleGeometry(const engine::Rect& rect, const engine::Rect& uv, UiGeometry& out);
// The left `amount` (0..1) of the rectangle.
void HorizontalFillGeometry(const engine::Rect& rect, const engine::Rect& uv, float amount, UiGeometry& out);
// The part of the rectangle swept from the top through `amount` (0..1) of a turn.
void RadialFillGeometry(const engine::Rect& rect, const engine::Rect& uv, float amount, bool clockwise,
                        UiGeometry& out);
// The largest rectangle of aspect `aspect` (width / height) centred in `rect`;
// `rect` itself for an aspect that is not a positive number.
engine::Rect FitAspect(const engine::Rect& rect, float aspect);

}  // namespace render
