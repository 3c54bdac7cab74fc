#include "content/InvokePump.h"

#include <stdexcept>

#include "engine/Debug.h"
#include "engine/Engine.h"

namespace content {

namespace {

// The current pump. The handle is only read on the main thread; workers get
// the weak state under the lock.
struct Current {
    std::mutex lock;
    engine::Handle<InvokePump> pump;
    InvokePump::Poster poster;
};

Current& CurrentPump() {
    static Current current;
    return current;
}

}  // namespace

bool InvokePump::Append(Shared& shared, Action callback) {
    std::lock_guard guard(shared.lock);
    if (!shared.alive) return false;
    shared.callbacks.push_back(std::move(callback));
    return true;
}

bool InvokePump::Poster::Invoke(Action callback) const {
    auto shared = shared_.lock();
    return shared && Append(*shared, std::move(callback));
}

bool InvokePump::Poster::alive() const {
    auto shared = shared_.lock();
    if (!shared) return false;
    std::lock_guard guard(shared->lock);
    return shared->alive;
}

InvokePump::InvokePump() : shared_(std::make_shared<Shared>()) {}

InvokePump& InvokePump::Instance() {
    Current& current = CurrentPump();
    if (InvokePump* pump = current.pump.get();
        pump && !pump->destroying() && &pump->engine() == engine::Engine::Current()) {
        return *pump;
    }
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) throw std::logic_error("InvokePump:Instance: no engine");
    engine::SceneObject& object = engine->CreateObject("InvokePump");
    return object.AddComponent<InvokePump>();  // Awake makes it the current one
}

InvokePump::Poster InvokePump::CurrentPoster() {
    Current& current = CurrentPump();
    std::lock_guard guard(current.lock);
    return current.poster;
}

void InvokePump::Invoke(Action callback) { Append(*shared_, std::move(callback)); }

void InvokePump::Awake() {
    Current& current = CurrentPump();
    current.pump = this;
    std::lock_guard guard(current.lock);
    current.poster = poster();
}

void InvokePump::Update() {
    std::vector<Action> batch;
    {
        std::lock_guard guard(shared_->lock);
        if (shared_->callbacks.empty()) return;
        batch.swap(shared_->callbacks);
    }
    // Outside the lock: an action may queue more, for the next frame. One
    // failing action must not cost the others of the batch.
    for (auto& action : batch) {
        try {
            action();
        } catch (const std::exception& e) {
            engine::Debug::LogWarning(std::string("InvokePump:Update: ") + e.what());
        } catch (...) {
            engine::Debug::LogWarning("InvokePump:Update: unknown exception");
        }
    }
}

void InvokePump::OnDestroy() {
    std::vector<Action> dropped;  // released outside the lock
    {
        std::lock_guard guard(shared_->lock);
        shared_->alive = false;
        dropped.swap(shared_->callbacks);
    }
    Current& current = CurrentPump();
    if (current.pump.get() == this || current.pump.expired()) {
        current.pump.reset();
        std::lock_guard guard(current.lock);
        current.poster = Poster();
    }
}

}  // namespace content
