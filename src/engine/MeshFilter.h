#pragma once
// The mesh a MeshRenderer on the same object draws (and a MeshCollider
// without a mesh of its own hits).
#include "engine/Component.h"
#include "engine/Mesh.h"

namespace engine {

class MeshFilter : public Component {
public:
    MeshFilter() = default;
    explicit MeshFilter(MeshPtr mesh) : sharedMesh(std::move(mesh)) {}

    MeshPtr sharedMesh;
};

}  // namespace engine
