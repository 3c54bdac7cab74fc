/*
 * Looks the event system up on each call; no pointer is cached.
 */
#include "engine/BaseInputModule.h"

#include "engine/EventSystem.h"

namespace engine {

EventSystem* BaseInputModule::eventSystem() const { return GetComponent<EventSystem>(); }

}  // namespace engine
