/*
 * Turns a pointer into a ray and keeps the caster registered between OnEnable and OnDisable for
 * ForEach to find. A derived class that overrides either hook must call the base one.
 */
#include "engine/BaseRaycaster.h"

#include "engine/Camera.h"

namespace engine {

bool BaseRaycaster::PointerRay(const PointerEventData& eventData, Ray& ray) const {
    if (eventData.ray) {
        ray = *eventData.ray;
        return true;
    }
    const Camera* camera = eventCamera();
    // `ray` is left untouched on failure, so callers must check the result.
    if (!camera) return false;
    ray = camera->ScreenPointToRay(eventData.position);
    return true;
}

void BaseRaycaster::OnEnable() { engine().Facility<ComponentRegistry<BaseRaycaster>>().Add(*this, registryOrder_); }

void BaseRaycaster::OnDisable() { engine().Facility<ComponentRegistry<BaseRaycaster>>().Remove(*this); }

}  // namespace engine
