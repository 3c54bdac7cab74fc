/*
 * Stores mesh arrays handed over by value and raises the revision on each set, so a holder of a
 * copy can tell it is stale. Vertices also determine the bounds, while triangle indices are kept
 * per sub-mesh.
 */
#include "engine/Mesh.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::int64_t> g_liveMeshes{0};
}

Mesh::Mesh() { ++g_liveMeshes; }
Mesh::~Mesh() { --g_liveMeshes; }

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    RecalculateBounds();
    ++revision_;
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
    normals_ = std::move(normals);
    ++revision_;
}

void Mesh::SetUV(std::vector<Vector2> uv) {
    uv_ = std::move(uv);
    ++revision_;
}

void Mesh::SetColors(std::vector<Color> colors) {
    colors_ = std::move(colors);
    ++revision_;
}

void Mesh::SetSubMeshCount(int count) {
    subMeshes_.resize(count < 0 ? 0 : static_cast<std::size_t>(count));
    ++revision_;
}

const std::vector<std::uint32_t>& Mesh::GetTriangles(int subMesh) const {
    // A static empty list gives the returned reference something that outlives the call.
    static const std::vector<std::uint32_t> kEmpty;
    if (subMesh < 0 || subMesh >= subMeshCount()) return kEmpty;
    return subMeshes_[static_cast<std::size_t>(subMesh)];
}

void Mesh::SetTriangles(std::vector<std::uint32_t> indices, int subMesh) {
    if (subMesh < 0) return;
    auto index = static_cast<std::size_t>(subMesh);
    // Setting sub-mesh 2 on a mesh with none also creates 0 and 1, both empty.
    if (index >= subMeshes_.size()) subMeshes_.resize(index + 1);
    subMeshes_[index] = std::move(indices);
    ++revision_;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from a vertex instead of zero keeps the origin out of the box unless the mesh
    // reaches it.
    Vector3 lo = vertices_.front();
    Vector3 hi = lo;
    for (const auto& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_.center = (lo + hi) * 0.5f;
    // x from -1 to 5 gives centre 2 and extent 3.
    bounds_.extents = (hi - lo) * 0.5f;
}

std::int64_t Mesh::LiveCount() { return g_liveMeshes.load(); }

}  // namespace engine
