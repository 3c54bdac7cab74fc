#pragma once
// Plain mesh data in the engine's frame: vertices with optional normals, uvs
// and colours, and sub-meshes of triangle indices. The renderer keeps its GPU
// copy keyed on the revision, so every setter bumps it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

// Axis-aligned box by centre and half-size.
struct Bounds {
    Vector3 center{0.0f};
    Vector3 extents{0.0f};
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
};

class Mesh {
public:
    Mesh();
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string name;

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Color>& colors() const { return colors_; }
    // Also recomputes the bounds.
    void SetVertices(std::vector<Vector3> vertices);
    void SetNormals(std::vector<Vector3> normals);
    void SetUV(std::vector<Vector2> uv);
    void SetColors(std::vector<Color> colors);

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    // Drops sub-meshes beyond the count, adds empty ones below it.
    void SetSubMeshCount(int count);
    // Empty for a sub-mesh that does not exist.
    const std::vector<std::uint32_t>& GetTriangles(int subMesh) const;
    // Grows the sub-mesh count when needed; a negative index is ignored.
    void SetTriangles(std::vector<std::uint32_t> indices, int subMesh);

    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();

    // Bumped by every change, so the renderer knows to upload again.
    std::uint64_t revision() const { return revision_; }
    void MarkChanged() { ++revision_; }

    // How many meshes are alive; lets tests and benchmarks catch leaks.
    static std::int64_t LiveCount();

private:
    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<std::vector<std::uint32_t>> subMeshes_;
    Bounds bounds_;
    std::uint64_t revision_ = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine
