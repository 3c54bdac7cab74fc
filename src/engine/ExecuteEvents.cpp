/*
 * Logs a handler's exception as a warning, for ExecuteEvents::Execute to carry on afterwards.
 */
#include "engine/ExecuteEvents.h"

#include <string>

#include "engine/Debug.h"

namespace engine {

void ExecuteEvents::LogFailure(const Component& c, const char* operation, const char* what) {
    Debug::LogWarning(c.TypeName() + ":" + operation + ": " + what);
}

}  // namespace engine
