#pragma once
// Draws the MeshFilter's mesh on the same object: sub-mesh i with material
// i; a sub-mesh without a material is not drawn. Switched off, it
// is not drawn. Materials are shared; material() gives this renderer a copy
// of its first one on first use, so a change shows on this object only.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Material.h"

namespace engine {

class MeshFilter;

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(MaterialPtr material) { sharedMaterials.push_back(std::move(material)); }

    std::vector<MaterialPtr> sharedMaterials;
    // Blended draws go in ascending order.
    int sortingOrder = 0;

    // The first material, or empty.
    MaterialPtr sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials.front(); }
    void SetSharedMaterial(MaterialPtr material);
    // This renderer's own copy of its first material, made on first use
    // (empty while there is no material).
    MaterialPtr material();
    // The material for a sub-mesh, or empty (not drawn).
    MaterialPtr MaterialFor(int subMesh) const;

    MeshFilter* meshFilter() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderScene;
    MaterialPtr instanced_;
    std::uint64_t registryOrder_ = 0;
};

}  // namespace engine
