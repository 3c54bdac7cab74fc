/*
 * Builds the vertices, texture coordinates and triangle indices of filled rectangles in a caller's
 * buffer, which is cleared first. Points are given as fractions of the rectangle and take the same
 * fractions of the uv area, so a partial fill cuts the image instead of squeezing it. A fill of
 * zero leaves the buffer empty.
 */
#include "render/UiGeometry.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// Clamping would let NaN through, so it becomes an empty fill first.
float Amount(float a) { return std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f); }

// The point of `rect` at fractions (fx, fy) of its size, and its uv.
void Push(const engine::Rect& rect, const engine::Rect& uv, float fx, float fy, UiGeometry& out) {
    out.vertices.emplace_back(rect.x + fx * rect.width, rect.y + fy * rect.height, 0.0f);
    out.uv.emplace_back(uv.x + fx * uv.width, uv.y + fy * uv.height);
}

// Where a ray from the centre at `turn` (0 top, 0.25 right, clockwise) leaves
// the unit square [-1, 1]^2.
engine::Vector2 SquareEdge(float turn) {
    const float a = turn * 2.0f * engine::Mathf::PI;
    const float x = std::sin(a);
    const float y = std::cos(a);
    // Dividing by the larger magnitude moves the point from the circle out to the square: an
    // eighth of a turn gives about (0.71, 0.71), hence (1, 1). Sine and cosine are never both
    // zero.
    const float m = std::max(std::fabs(x), std::fabs(y));
    return {x / m, y / m};
}

}  // namespace

void UiGeometry::Clear() {
    vertices.clear();
    uv.clear();
    indices.clear();
}

void UiGeometry::WriteTo(engine::Mesh& mesh) const {
    mesh.SetVertices(vertices);
    mesh.SetUV(uv);
    mesh.SetTriangles(indices, 0);
    mesh.SetSubMeshCount(1);
}

void RectangleGeometry(const engine::Rect& rect, const engine::Rect& uv, UiGeometry& out) {
    HorizontalFillGeometry(rect, uv, 1.0f, out);
}

void HorizontalFillGeometry(const engine::Rect& rect, const engine::Rect& uv, float amount, UiGeometry& out) {
    out.Clear();
    const float f = Amount(amount);
    if (f <= 0.0f) return;
    Push(rect, uv, 0.0f, 0.0f, out);
    Push(rect, uv, 0.0f, 1.0f, out);
    Push(rect, uv, f, 1.0f, out);
    Push(rect, uv, f, 0.0f, out);
    out.indices = {0, 1, 2, 0, 2, 3};
}

void RadialFillGeometry(const engine::Rect& rect, const engine::Rect& uv, float amount, bool clockwise,
                        UiGeometry& out) {
    out.Clear();
    const float f = Amount(amount);
    if (f <= 0.0f) return;
    // A fan from the centre: the sweep's start, every corner it passes, its end.
    auto at = [&](engine::Vector2 p) {
        if (!clockwise) p.x = -p.x;
        Push(rect, uv, (p.x + 1.0f) * 0.5f, (p.y + 1.0f) * 0.5f, out);
    };
    at({0.0f, 0.0f});
    at(SquareEdge(0.0f));
    // Corners lie at 1/8, 3/8, 5/8 and 7/8 of a turn.
    for (float corner = 0.125f; corner < f; corner += 0.25f) at(SquareEdge(corner));
    at(SquareEdge(f));
    const auto rim = static_cast<std::uint32_t>(out.vertices.size());
    // A quarter turn has the centre, the top, one corner and the end, giving triangles 0 1 2 and 0
    // 2 3.
    for (std::uint32_t i = 1; i + 1 < rim; ++i) out.indices.insert(out.indices.end(), {0u, i, i + 1});
}

engine::Rect FitAspect(const engine::Rect& rect, float aspect) {
    // The negated comparisons also reject NaN.
    if (!(aspect > 0.0f) || !std::isfinite(aspect) || !(rect.height > 0.0f) || !(rect.width > 0.0f)) return rect;
    engine::Rect out = rect;
    // A 200 by 100 rectangle fitted to aspect 1 is too wide: the width becomes 100 and x moves by
    // 50.
    if (rect.width / rect.height > aspect) {
        out.width = rect.height * aspect;
        out.x = rect.x + (rect.width - out.width) * 0.5f;
    } else {
        out.height = rect.width / aspect;
        out.y = rect.y + (rect.height - out.height) * 0.5f;
    }
    return out;
}

}  // namespace render
