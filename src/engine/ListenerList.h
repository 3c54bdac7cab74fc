#pragma once
// The listeners of a UI event (a button's onClick, an event trigger entry).
// Two kinds: scene-bound listeners, set up by the scene or template that
// builds the object, and listeners added at run time. Invoke calls the
// scene-bound ones first, then the run-time ones, each in the order added.
// RemoveAllListeners drops only the run-time ones. Listeners may add or
// remove listeners while the list is invoked (Event semantics); one bound
// to an owner's lifetime is skipped once that owner is gone.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include "engine/Event.h"

namespace engine {

template <typename... Args>
class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    EventToken AddListener(Listener listener) { return runtime_.Subscribe(std::move(listener)); }
    EventToken AddListener(std::weak_ptr<const void> owner, Listener listener) {
        return runtime_.Subscribe(std::move(owner), std::move(listener));
    }
    void RemoveListener(EventToken token) { runtime_.Unsubscribe(token); }
    void RemoveAllListeners() { runtime_.Clear(); }

    EventToken AddPersistentListener(Listener listener) { return persistent_.Subscribe(std::move(listener)); }
    EventToken AddPersistentListener(std::weak_ptr<const void> owner, Listener listener) {
        return persistent_.Subscribe(std::move(owner), std::move(listener));
    }
    std::size_t GetPersistentEventCount() const { return persistent_.Count(); }
    std::size_t GetRuntimeEventCount() const { return runtime_.Count(); }

    void Invoke(Args... args) {
        persistent_.Raise(args...);
        runtime_.Raise(args...);
    }

private:
    Event<Args...> persistent_;
    Event<Args...> runtime_;
};

}  // namespace engine
