#pragma once
// A weak reference to a component reached through one of its interfaces: it
// reads as empty once the component is destroyed, like engine::Handle.
#include <type_traits>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Handle.h"

namespace binding {

template <class I>
class SeamRef {
public:
    SeamRef() = default;
    // `component` must implement I; anything else gives an empty reference.
    explicit SeamRef(engine::Component* component)
        : owner_(component), target_(dynamic_cast<I*>(component)) {
        if (!target_) owner_.reset();
    }
    template <class C>
        requires(std::is_base_of_v<engine::Component, C> && std::is_base_of_v<I, C>)
    static SeamRef Of(C& component) {
        return SeamRef(static_cast<engine::Component*>(&component));
    }

    I* get() const { return owner_ ? target_ : nullptr; }
    I* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        owner_.reset();
        target_ = nullptr;
    }

private:
    engine::Handle<engine::Component> owner_;
    I* target_ = nullptr;
};

// The first component of the loaded scenes (kept objects included) that
// implements I; empty when none does.
template <class I>
SeamRef<I> FindSeam(const engine::Engine& engine) {
    for (engine::Component* c : engine.FindObjectsOfType<engine::Component>(true)) {
        if (c->destroying()) continue;
        if (dynamic_cast<I*>(c)) return SeamRef<I>(c);
    }
    return {};
}

}  // namespace binding
