/*
 * Keeps one set of GL buffers per engine mesh, keyed by the mesh's address and guarded by a weak
 * pointer. Resolve finds or makes the entry and calls Upload when the stored revision differs from
 * the mesh's; CollectGarbage erases entries whose mesh has died. Creating, replacing and erasing
 * entries all touch GL objects, so the context must be current for each.
 */
#include "render/GlMeshCache.h"

#include <algorithm>
#include <string>

#include "engine/Debug.h"

namespace render {

namespace {

template <typename T>
void FillBuffer(GlBuffer& buffer, GLenum target, const std::vector<T>& data) {
    if (!buffer) buffer = GlBuffer::Create();
    glBindBuffer(target, buffer.id());
    glBufferData(target, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(), GL_STATIC_DRAW);
}

}  // namespace

// The returned pointer stays good while other meshes are added, because map nodes do not move, but
// not past a CollectGarbage that erases the entry.
const GlMeshCache::Entry* GlMeshCache::Resolve(const std::shared_ptr<const engine::Mesh>& mesh) {
    if (!mesh || mesh->vertices().empty()) return nullptr;
    auto& entry = entries_[mesh.get()];
    auto known = entry.mesh.lock();
    // A fresh entry and one whose mesh has died both lock to null, so either is reset here, which
    // also deletes the old GL objects.
    if (known.get() != mesh.get()) {
        // New, or a dead mesh's address taken by another one.
        entry = Entry{};
        entry.mesh = mesh;
    }
    if (entry.revision != mesh->revision()) Upload(*mesh, entry);
    return &entry;
}

void GlMeshCache::Upload(const engine::Mesh& mesh, Entry& entry) {
    const std::size_t vertexCount = mesh.vertices().size();
    if (!entry.vertexArray) entry.vertexArray = GlVertexArray::Create();
    // Bound first, because the attribute set-up and the index buffer binding below are recorded in
    // this vertex array.
    glBindVertexArray(entry.vertexArray.id());

    FillBuffer(entry.positions, GL_ARRAY_BUFFER, mesh.vertices());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(engine::Vector3), nullptr);

    // Attributes of the wrong length are left out; the shaders then read a constant.
    entry.hasUv = mesh.uv().size() == vertexCount;
    if (entry.hasUv) {
        FillBuffer(entry.uvs, GL_ARRAY_BUFFER, mesh.uv());
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(engine::Vector2), nullptr);
    } else {
        glDisableVertexAttribArray(1);
    }
    entry.hasColors = mesh.colors().size() == vertexCount;
    if (entry.hasColors) {
        FillBuffer(entry.colors, GL_ARRAY_BUFFER, mesh.colors());
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(engine::Color), nullptr);
    } else {
        glDisableVertexAttribArray(2);
    }

    // All sub-meshes share one index buffer: if the first has 36 indices, the second starts at
    // firstIndex 36.
    std::vector<std::uint32_t> all;
    entry.subMeshes.assign(static_cast<std::size_t>(mesh.subMeshCount()), SubMeshRange{});
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto& tris = mesh.GetTriangles(s);
        auto& range = entry.subMeshes[static_cast<std::size_t>(s)];
        range.firstIndex = all.size();
        // Only whole triangles count, so 7 indices give 6. The check below still looks at all 7.
        range.count = static_cast<GLsizei>(tris.size() - tris.size() % 3);
        range.valid = std::all_of(tris.begin(), tris.end(), [&](std::uint32_t i) { return i < vertexCount; });
        if (!range.valid) {
            engine::Debug::LogWarning("GlRenderer: mesh \"" + mesh.name + "\" sub-mesh " + std::to_string(s) +
                                      " has indices beyond its " + std::to_string(vertexCount) +
                                      " vertices; it is not drawn");
            continue;
        }
        all.insert(all.end(), tris.begin(), tris.begin() + range.count);
    }
    FillBuffer(entry.indices, GL_ELEMENT_ARRAY_BUFFER, all);
    // The vertex array is released while its index buffer is still bound; unbinding that buffer
    // first would erase it from the recorded state.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    entry.revision = mesh.revision();
}

void GlMeshCache::CollectGarbage() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.mesh.expired()) it = entries_.erase(it);
        else ++it;
    }
}

}  // namespace render
