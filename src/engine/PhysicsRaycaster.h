#pragma once
// Casts the pointer against the colliders (box and mesh) that the camera on
// the same object sees: layers in both the camera's culling mask and
// eventMask, within its far clip. Trigger colliders are hit too.
#include <cstdint>
#include <vector>

#include "engine/BaseRaycaster.h"
#include "engine/Collider.h"
#include "engine/Layers.h"

namespace engine {

class PhysicsRaycaster : public BaseRaycaster {
public:
    std::uint32_t eventMask = Layers::Everything;

    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) override;
    Camera* eventCamera() const override;

private:
    std::vector<RaycastHit> hits_;
};

}  // namespace engine
