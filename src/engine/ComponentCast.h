#pragma once
// dynamic_cast for the per-frame walks over UI trees, remembered per
// dynamic type: after the first component of a type, asking "is it a T?"
// costs a typeid and a short scan instead of a cast through the class
// graph (which showed as most of the pointer's frame time). The memo holds
// only facts about C++ types, one per thread, so it needs no lock.
#include <typeinfo>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/SceneObject.h"

namespace engine {

// Whether the component's dynamic type derives from T.
template <typename T>
bool IsA(const Component& c) {
    thread_local std::vector<std::pair<const std::type_info*, bool>> memo;
    const std::type_info* type = &typeid(c);
    for (const auto& [known, is] : memo) {
        if (known == type) return is;
    }
    const bool is = dynamic_cast<const T*>(&c) != nullptr;
    memo.emplace_back(type, is);
    return is;
}

// The component as a T, or nullptr. T is a component class (a plain
// downcast once IsA said yes) or an interface (then a real cast follows).
template <typename T>
T* ComponentAs(Component* c) {
    if (!c || !IsA<T>(*c)) return nullptr;
    if constexpr (std::is_base_of_v<Component, T>) {
        return static_cast<T*>(c);
    } else {
        return dynamic_cast<T*>(c);
    }
}

// The first T on the object that is not being destroyed, or nullptr.
template <typename T>
T* FirstComponent(const SceneObject& o) {
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        Component* c = o.GetComponentAt(i);
        if (c->destroying()) continue;
        if (T* t = ComponentAs<T>(c)) return t;
    }
    return nullptr;
}

}  // namespace engine
