#pragma once
// A weak link to a scene component reached through one of its interfaces; it
// reads as empty once the component is destroyed, like engine::Handle. The
// viewer reaches the neighbours it only needs a few operations of this way.
#include <type_traits>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Handle.h"

namespace viewer {

template <class I>
class Link {
public:
    Link() = default;
    // Empty when `component` does not implement I.
    explicit Link(engine::Component* component) : target_(dynamic_cast<I*>(component)) {
        if (target_) owner_ = engine::Handle<engine::Component>(component);
    }
    template <class C>
        requires(std::is_base_of_v<engine::Component, C> && std::is_base_of_v<I, C>)
    Link(C& component)  // NOLINT: implicit, like a handle
        : Link(static_cast<engine::Component*>(&component)) {}

    I* get() const { return owner_ ? target_ : nullptr; }
    I* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        owner_.reset();
        target_ = nullptr;
    }

    // The first live component of the loaded scenes (kept objects included)
    // that implements I; empty when none does.
    static Link Find(const engine::Engine& engine) {
        for (engine::Component* c : engine.FindObjectsOfType<engine::Component>(true)) {
            if (!c->destroying() && dynamic_cast<I*>(c)) return Link(c);
        }
        return {};
    }

private:
    engine::Handle<engine::Component> owner_;
    I* target_ = nullptr;
};

}  // namespace viewer
