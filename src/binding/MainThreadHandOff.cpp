/*
 * Posted actions pass through a mutex-guarded queue that a component empties on each update.
 * Acquire finds or creates that component and returns a closure holding only a weak reference to
 * the queue. Destroying the component closes the queue, and later posts do nothing.
 */
#include "binding/MainThreadHandOff.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/Debug.h"
#include "engine/Engine.h"

namespace binding {

namespace {

// The queue lives apart from the component so a worker holding it never
// reaches a destroyed component; once the relay is gone, posts are dropped.
struct RelayQueue {
    std::mutex mutex;
    std::vector<MainThreadHandOff::Action> actions;
    bool open = true;
};

class HandOffRelay final : public engine::Component {
public:
    std::shared_ptr<RelayQueue> queue = std::make_shared<RelayQueue>();
    std::string TypeName() const override { return "HandOffRelay"; }

protected:
    void Update() override {
        std::vector<MainThreadHandOff::Action> batch;
        {
            // The lock covers only the swap, so an action may itself post without deadlock; what
            // it posts waits for the next Update.
            std::lock_guard lock(queue->mutex);
            batch.swap(queue->actions);
        }
        for (auto& action : batch) {
            try {
                action();
            } catch (const std::exception& e) {
                engine::Debug::LogWarning(std::string("HandOffRelay:Update: ") + e.what());
            }
        }
    }
    void OnDestroy() override {
        // Declared before the lock so that it is destroyed after the unlock: releasing an action's
        // captures may run code that posts again.
        std::vector<MainThreadHandOff::Action> dropped;
        std::lock_guard lock(queue->mutex);
        queue->open = false;
        dropped.swap(queue->actions);
    }
};

}  // namespace

MainThreadHandOff::Poster MainThreadHandOff::Acquire(engine::Engine& engine) {
    HandOffRelay* relay = engine.FindObjectOfType<HandOffRelay>(true);
    if (!relay) relay = &engine.CreateObject("BindingHandOff").AddComponent<HandOffRelay>();
    std::weak_ptr<RelayQueue> weak = relay->queue;
    return [weak](Action action) {
        auto queue = weak.lock();
        if (!queue) return;
        std::unique_lock lock(queue->mutex);
        // A worker can hold the queue while the component is being destroyed, so the weak
        // reference alone does not settle it.
        if (!queue->open) return;
        queue->actions.push_back(std::move(action));
    };
}

}  // namespace binding
