/*
 * Lays a grid over one eye's half of the screen and works out for each vertex which point of the
 * eye texture the lens shows there. Build converts a screen point to tangents from the lens axis,
 * applies the distortion factor and scales the result into the frustum. Vertices are stored row by
 * row from the bottom left, and both the indices and At depend on that layout.
 */
#include "render/DistortionMesh.h"

#include <algorithm>
#include <cmath>

namespace render {

DistortionMesh DistortionMesh::Build(const ViewerProfile& profile, Eye eye, const FovTangents& frustum, int columns,
                                     int rows) {
    DistortionMesh mesh;
    mesh.columns_ = std::max(columns, 1);
    mesh.rows_ = std::max(rows, 1);
    const auto& screen = profile.screen;
    const float d = profile.lenses.screenDistance;
    const ScreenPoint lens = LensCenterOnScreen(profile, eye);
    const float x0 = eye == Eye::Left ? 0.0f : screen.width * 0.5f;
    const float spanX = frustum.left + frustum.right;
    const float spanY = frustum.bottom + frustum.top;
    // Guards the divisions below. With an unusable profile or frustum the grid keeps its size, but
    // all positions fall on one point, so its triangles cover nothing.
    const bool usable = d > 0.0f && spanX > 1e-6f && spanY > 1e-6f && screen.width > 0.0f && screen.height > 0.0f;

    mesh.vertices_.reserve(static_cast<std::size_t>((mesh.columns_ + 1) * (mesh.rows_ + 1)));
    for (int r = 0; r <= mesh.rows_; ++r) {
        for (int c = 0; c <= mesh.columns_; ++c) {
            // For the left eye of a 0.12 wide screen, column 20 of 40 gives px = 0.03, which is
            // -0.5 in clip coordinates.
            float px = x0 + screen.width * 0.5f * static_cast<float>(c) / static_cast<float>(mesh.columns_);
            float py = screen.height * static_cast<float>(r) / static_cast<float>(mesh.rows_);
            DistortionVertex v;
            v.position = usable ? engine::Vector2(px / screen.width * 2.0f - 1.0f, py / screen.height * 2.0f - 1.0f)
                                : engine::Vector2(0.0f);
            v.uv = engine::Vector2(-1.0f);  // outside: black
            if (usable) {
                // Screen tangents from the lens axis, then where the eye sees them.
                engine::Vector2 t((px - lens.x) / d, (py - lens.y) / d);
                engine::Vector2 seen = t * profile.distortion.Factor(glm::length(t));
                // Moves the frustum's edges to 0 and 1: with left and right both 1, a tangent of 0
                // gives 0.5 and one of 1.5 gives 1.25, which is outside.
                v.uv = engine::Vector2((seen.x + frustum.left) / spanX, (seen.y + frustum.bottom) / spanY);
                if (!std::isfinite(v.uv.x) || !std::isfinite(v.uv.y)) v.uv = engine::Vector2(-1.0f);
            }
            mesh.vertices_.push_back(v);
        }
    }
    const auto stride = static_cast<std::uint32_t>(mesh.columns_ + 1);
    mesh.indices_.reserve(static_cast<std::size_t>(mesh.columns_ * mesh.rows_ * 6));
    for (int r = 0; r < mesh.rows_; ++r) {
        for (int c = 0; c < mesh.columns_; ++c) {
            std::uint32_t a = static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(c);
            std::uint32_t b = a + stride;
            // Two triangles per cell, both counterclockwise with y up. With 40 columns the stride
            // is 41, so the first cell gives 0, 1, 41 and 41, 1, 42.
            mesh.indices_.insert(mesh.indices_.end(), {a, a + 1, b, b, a + 1, b + 1});
        }
    }
    return mesh;
}

const DistortionVertex& DistortionMesh::At(int c, int r) const {
    // Positions off the grid return the nearest edge vertex.
    c = std::clamp(c, 0, columns_);
    r = std::clamp(r, 0, rows_);
    return vertices_[static_cast<std::size_t>(r * (columns_ + 1) + c)];
}

}  // namespace render
