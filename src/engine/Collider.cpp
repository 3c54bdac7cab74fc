/*
 * Keeps the collider registered while it is on; overrides of these hooks must call them.
 */
#include "engine/Collider.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"

namespace engine {

void Collider::OnEnable() { engine().Facility<ComponentRegistry<Collider>>().Add(*this, registryOrder_); }

void Collider::OnDisable() { engine().Facility<ComponentRegistry<Collider>>().Remove(*this); }

}  // namespace engine
