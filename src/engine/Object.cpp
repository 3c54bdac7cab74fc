/*
 * Forwards finding and instantiating by name to the current engine, giving nullptr when there is
 * none.
 */
#include "engine/Object.h"

namespace engine {

SceneObject* Object::Find(std::string_view name) {
    Engine* e = Engine::Current();
    return e ? e->Find(name) : nullptr;
}

SceneObject* Object::Instantiate(std::string_view templateName, SceneObject* parent) {
    Engine* e = Engine::Current();
    return e ? e->Instantiate(templateName, parent) : nullptr;
}

}  // namespace engine
