#pragma once
// A line renderer: a straight line between two world points, drawn in one
// colour with a width at each end. It keeps a mesh on its own object (a
// MeshFilter and a MeshRenderer with an "Unlit/Color" material, added when it
// wakes) and rebuilds it when a point, width or colour changed.
#include <array>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Mesh.h"

namespace devtools {

class LineRendererMesh : public engine::Component {
public:
    std::string TypeName() const override { return "LineRenderer"; }

    void SetPosition(std::size_t index, const engine::Vector3& position);
    const engine::Vector3& GetPosition(std::size_t index) const { return positions_.at(index); }
    float startWidth = 0.02f;
    float endWidth = 0.02f;
    engine::Color startColor = engine::Color::White();
    engine::Color endColor = engine::Color::White();
    // The material drawn with; made in Awake, may be replaced.
    engine::MaterialPtr material;
    const engine::MeshPtr& mesh() const { return mesh_; }
    // Builds the mesh now instead of in LateUpdate.
    void Rebuild();

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    std::array<engine::Vector3, 2> positions_{};
    engine::MeshPtr mesh_;
    struct Built {
        std::array<engine::Vector3, 2> positions{};
        float startWidth = -1, endWidth = -1;
        engine::Color color{-1, -1, -1, -1};
        engine::Material* material = nullptr;
    } built_;
};

}  // namespace devtools
