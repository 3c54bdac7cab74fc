#pragma once
// Something the event system casts the pointer against: the graphics of a
// canvas (GraphicRaycaster) or the colliders a camera sees
// (PhysicsRaycaster). Switched-on ray casters on active objects take part.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/PointerEventData.h"
#include "engine/RaycastResult.h"

namespace engine {

class Camera;

class BaseRaycaster : public Component {
public:
    // Appends this caster's hits for the pointer to `results`, front-most
    // first among its own.
    virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
    // The camera rays are cast from when the pointer brings no ray of its own.
    virtual Camera* eventCamera() const = 0;

    // The ray for the pointer: its own ray, else one from the event camera
    // through its position; false without either.
    bool PointerRay(const PointerEventData& eventData, Ray& ray) const;

    // Calls f(caster) for each switched-on ray caster of the engine, in
    // creation order.
    template <typename F>
    static void ForEach(Engine& engine, F&& f);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::uint64_t registryOrder_ = 0;
};

}  // namespace engine

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"

template <typename F>
void engine::BaseRaycaster::ForEach(Engine& engine, F&& f) {
    engine.Facility<ComponentRegistry<BaseRaycaster>>().ForEach([&](BaseRaycaster& r) {
        if (r.isActiveAndEnabled() && !r.destroying()) f(r);
    });
}
