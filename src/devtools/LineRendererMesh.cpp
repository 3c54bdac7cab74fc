/*
 * Keeps a two-point line's mesh in step with its settings. Waking creates the mesh, fills in a
 * missing material, filter or renderer, and builds once. After that, each late update compares the
 * current values with those of the last build and rebuilds on a difference. Callers that need the
 * mesh sooner can rebuild directly.
 */
#include "devtools/LineRendererMesh.h"

#include "devtools/LineGeometry.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"

namespace devtools {

// Only 0 and 1 are valid; other indices are ignored here, whereas GetPosition throws for them.
void LineRendererMesh::SetPosition(std::size_t index, const engine::Vector3& position) {
    if (index < positions_.size()) positions_[index] = position;
}

void LineRendererMesh::Awake() {
    mesh_ = std::make_shared<engine::Mesh>();
    mesh_->name = "Line";
    if (!material) material = std::make_shared<engine::Material>("Unlit/Color");
    auto* filter = GetComponent<engine::MeshFilter>();
    if (!filter) filter = &AddComponent<engine::MeshFilter>();
    // The filter holds this same mesh, so later rebuilds refill it without assigning it again.
    filter->sharedMesh = mesh_;
    if (!GetComponent<engine::MeshRenderer>()) AddComponent<engine::MeshRenderer>();
    Rebuild();
}

void LineRendererMesh::LateUpdate() {
    // Points are world points; the mesh holds them in the object's own frame.
    if (built_.positions != positions_ || built_.startWidth != startWidth || built_.endWidth != endWidth ||
        !(built_.color == startColor) || built_.material != material.get()) {
        Rebuild();
    }
}

void LineRendererMesh::Rebuild() {
    // Before Awake there is no mesh; values set by then are picked up by the build in Awake.
    if (!mesh_) return;
    if (material) material->SetColor(startColor);
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterial(material);
    const engine::Matrix4 toLocal = transform().worldToLocalMatrix();
    LineBuffers buffers;
    // w = 1 makes the matrix apply translation as well as rotation and scale. Equal points yield
    // empty buffers, which clear the previous line.
    AppendSegment(buffers, engine::Vector3(toLocal * engine::Vector4(positions_[0], 1.0f)),
                  engine::Vector3(toLocal * engine::Vector4(positions_[1], 1.0f)), startWidth, endWidth);
    mesh_->SetSubMeshCount(1);
    mesh_->SetVertices(std::move(buffers.vertices));
    mesh_->SetTriangles(std::move(buffers.indices), 0);
    // Recorded last, so the next LateUpdate sees no difference. The material pointer is kept for
    // comparison only.
    built_ = {positions_, startWidth, endWidth, startColor, material.get()};
}

}  // namespace devtools
