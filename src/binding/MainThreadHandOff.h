#pragma once
// How a worker thread hands an action to the main loop: take a poster on the
// main thread before starting the worker, then call it from the worker. The
// action runs on the main thread in a later frame. When the dispatcher behind
// it has gone with its scene, the action is dropped unrun; whatever it holds
// is then released on the thread that dropped it, so actions hold nothing
// whose release must happen on the main thread.
#include <functional>

namespace engine {
class Engine;
}

namespace binding {

class MainThreadHandOff {
public:
    using Action = std::function<void()>;
    using Poster = std::function<void(Action)>;

    // Main thread only: makes the dispatcher exist and returns a poster bound to it.
    static Poster Acquire(engine::Engine& engine);
};

}  // namespace binding
