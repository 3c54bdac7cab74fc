#pragma once
// Keeps a sky object at its parent's origin with no world rotation, after
// every frame's updates: the sky moves with its parent but never turns.
#include "engine/Component.h"

namespace viewer {

class VR_SkyMesh : public engine::Component {
public:
    std::string TypeName() const override { return "VR_SkyMesh"; }

protected:
    void LateUpdate() override;
};

}  // namespace viewer
