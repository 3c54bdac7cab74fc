/*
 * Keeps the material slots and lists the renderer in the engine's ComponentRegistry between
 * OnEnable() and OnDisable(). Slots hold shared materials until material() swaps the first for a
 * private copy, remembered in instanced_.
 */
#include "engine/MeshRenderer.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/MeshFilter.h"

namespace engine {

void MeshRenderer::SetSharedMaterial(MaterialPtr material) {
    if (sharedMaterials.empty()) {
        sharedMaterials.push_back(std::move(material));
    } else {
        sharedMaterials.front() = std::move(material);
    }
    instanced_.reset();
}

MaterialPtr MeshRenderer::material() {
    if (sharedMaterials.empty() || !sharedMaterials.front()) return nullptr;
    // sharedMaterials is public, so the first slot may have been replaced since. The remembered
    // copy counts only while it still sits there; otherwise the present material is copied.
    if (instanced_ && sharedMaterials.front() == instanced_) return instanced_;
    instanced_ = std::make_shared<Material>(*sharedMaterials.front());
    sharedMaterials.front() = instanced_;
    return instanced_;
}

MaterialPtr MeshRenderer::MaterialFor(int subMesh) const {
    if (subMesh < 0) return nullptr;
    const auto i = static_cast<std::size_t>(subMesh);
    return i < sharedMaterials.size() ? sharedMaterials[i] : nullptr;
}

MeshFilter* MeshRenderer::meshFilter() const { return GetComponent<MeshFilter>(); }

void MeshRenderer::OnEnable() { engine().Facility<ComponentRegistry<MeshRenderer>>().Add(*this, registryOrder_); }

void MeshRenderer::OnDisable() { engine().Facility<ComponentRegistry<MeshRenderer>>().Remove(*this); }

}  // namespace engine
