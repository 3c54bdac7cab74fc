#pragma once
// One eye's share of the phone screen as a grid: each vertex sits at a point of
// the screen (in the final frame's clip coordinates) and carries the place in
// the undistorted eye texture that the lens shows there. UVs outside 0..1 lie
// beyond the eye's frustum and are drawn black.
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "render/RenderTypes.h"
#include "render/ViewerProfile.h"

namespace render {

struct DistortionVertex {
    engine::Vector2 position;  // -1..1 across the whole screen
    engine::Vector2 uv;        // eye texture, (0, 0) bottom-left
};

class DistortionMesh {
public:
    // `frustum` is the one the eye's texture was rendered with (EyeFrustum).
    static DistortionMesh Build(const ViewerProfile& profile, Eye eye, const FovTangents& frustum, int columns = 40,
                                int rows = 40);

    const std::vector<DistortionVertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // Vertex at grid column c (0..columns) and row r (0..rows), bottom-left first.
    const DistortionVertex& At(int c, int r) const;

private:
    std::vector<DistortionVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    int columns_ = 0;
    int rows_ = 0;
};

}  // namespace render
