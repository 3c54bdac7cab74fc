#pragma once
// Sending a pointer event to the handler components of an object, or of the
// first object up the parent chain that has one. Handlers are gathered
// before any is called, so a handler may add, switch off or destroy
// components (also its own object): one switched off or destroyed
// meanwhile is skipped. An exception from a handler is logged as a warning
// ("Type:Operation: what") and the others still run.
#include <array>
#include <exception>
#include <vector>

#include "engine/Component.h"
#include "engine/ComponentCast.h"
#include "engine/EventHandlers.h"
#include "engine/Handle.h"
#include "engine/SceneObject.h"

namespace engine {

class ExecuteEvents {
public:
    // Whether the object has a switched-on H component.
    template <typename H>
    static bool CanHandle(const SceneObject& object) {
        for (std::size_t i = 0; i < object.componentCount(); ++i) {
            Component* c = object.GetComponentAt(i);
            if (Live(c) && IsA<H>(*c)) return true;
        }
        return false;
    }

    // `start` or the nearest ancestor that can handle H, or nullptr.
    template <typename H>
    static SceneObject* GetEventHandler(SceneObject* start) {
        for (SceneObject* o = start; o; o = o->parent()) {
            if (CanHandle<H>(*o)) return o;
        }
        return nullptr;
    }

    // Calls `call(H&)` on every switched-on H of the object, in component
    // order; true when there was one.
    template <typename H, typename F>
    static bool Execute(SceneObject& object, const char* operation, F&& call) {
        struct Target {
            Handle<Component> component;
            H* handler = nullptr;
        };
        std::array<Target, kInlineTargets> inlineTargets;
        std::vector<Target> moreTargets;  // only for objects with many handlers
        std::size_t count = 0;
        for (std::size_t i = 0; i < object.componentCount(); ++i) {
            Component* c = object.GetComponentAt(i);
            if (!Live(c)) continue;
            H* h = ComponentAs<H>(c);
            if (!h) continue;
            if (count < kInlineTargets) {
                inlineTargets[count] = Target{Handle<Component>(c), h};
            } else {
                moreTargets.push_back(Target{Handle<Component>(c), h});
            }
            ++count;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const Target& t = i < kInlineTargets ? inlineTargets[i] : moreTargets[i - kInlineTargets];
            Component* c = t.component.get();
            if (!Live(c)) continue;
            try {
                call(*t.handler);
            } catch (const std::exception& e) {
                LogFailure(*c, operation, e.what());
            } catch (...) {
                LogFailure(*c, operation, "unknown exception");
            }
        }
        return count > 0;
    }

    // Execute on the first object from `start` upwards that can handle H;
    // that object, or nullptr when none could.
    template <typename H, typename F>
    static SceneObject* ExecuteHierarchy(SceneObject& start, const char* operation, F&& call) {
        SceneObject* target = GetEventHandler<H>(&start);
        if (target) Execute<H>(*target, operation, call);
        return target;
    }

private:
    static constexpr std::size_t kInlineTargets = 8;
    static bool Live(const Component* c) { return c && c->isActiveAndEnabled() && !c->destroying(); }
    static void LogFailure(const Component& c, const char* operation, const char* what);
};

}  // namespace engine
