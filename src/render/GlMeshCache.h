#pragma once
// GPU copies of engine meshes, uploaded on first use and again when the
// mesh's revision changes; dropped once the mesh dies. Sub-meshes whose
// indices reach past the vertices are never drawn.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/Mesh.h"
#include "render/GlObjects.h"

namespace render {

class GlMeshCache {
public:
    struct SubMeshRange {
        std::size_t firstIndex = 0;
        GLsizei count = 0;
        bool valid = false;
    };
    struct Entry {
        std::weak_ptr<const engine::Mesh> mesh;
        std::uint64_t revision = 0;
        GlVertexArray vertexArray;
        GlBuffer positions;
        GlBuffer uvs;
        GlBuffer colors;
        GlBuffer indices;
        bool hasUv = false;
        bool hasColors = false;
        std::vector<SubMeshRange> subMeshes;
    };

    // Needs a current context. Nothing when the mesh has no vertices.
    const Entry* Resolve(const std::shared_ptr<const engine::Mesh>& mesh);
    // Drops the copies of meshes that have died.
    void CollectGarbage();
    std::size_t residentCount() const { return entries_.size(); }

private:
    void Upload(const engine::Mesh& mesh, Entry& entry);
    std::map<const engine::Mesh*, Entry> entries_;
};

}  // namespace render
