#pragma once
// Static shortcuts to the current engine (Engine::Current()) for code that has
// no component at hand, such as static helpers. Each one is a no-op or answers
// "nothing" while no engine exists.
#include <string_view>
#include <vector>

#include "engine/Engine.h"

namespace engine {

class Object {
public:
    template <typename T>
    static T* FindObjectOfType(bool includeInactive = false) {
        Engine* e = Engine::Current();
        return e ? e->FindObjectOfType<T>(includeInactive) : nullptr;
    }
    template <typename T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        Engine* e = Engine::Current();
        return e ? e->FindObjectsOfType<T>(includeInactive) : std::vector<T*>{};
    }
    static SceneObject* Find(std::string_view name);
    static SceneObject* Instantiate(std::string_view templateName, SceneObject* parent = nullptr);
    static void Destroy(SceneObject& object) { object.engine().Destroy(object); }
    static void Destroy(Component& component) { component.engine().Destroy(component); }
    static void DestroyImmediate(SceneObject& object) { object.engine().DestroyImmediate(object); }
    static void DestroyImmediate(Component& component) { component.engine().DestroyImmediate(component); }
    static void DontDestroyOnLoad(SceneObject& object) { object.engine().DontDestroyOnLoad(object); }
};

}  // namespace engine
