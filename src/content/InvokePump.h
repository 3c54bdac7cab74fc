#pragma once
// The way work finished on a worker thread reaches the scene: the worker
// queues an action, and the pump runs every action queued since the last
// frame, in queuing order, from its Update on the main thread.
//
// The lock and the queue live in a small shared state that outlives the
// component. Workers hold a Poster (a weak reference to that state): once the
// pump's scene has unloaded, posting does nothing and queued actions are
// dropped with the pump. Only the main thread makes pumps: call Instance()
// there before starting a worker, and give the worker instance.poster().
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace content {

class InvokePump : public engine::Component {
    struct Shared {
        std::mutex lock;
        std::vector<std::function<void()>> callbacks;
        bool alive = true;
    };

public:
    using Action = std::function<void()>;

    // A handle for worker threads; copyable, safe from any thread.
    class Poster {
    public:
        Poster() = default;
        // False when the pump is gone; the action is dropped then.
        bool Invoke(Action callback) const;
        bool alive() const;

    private:
        friend class InvokePump;
        explicit Poster(std::weak_ptr<Shared> shared) : shared_(std::move(shared)) {}
        std::weak_ptr<Shared> shared_;
    };

    InvokePump();

    // Main thread: the current pump, made with its scene object "InvokePump"
    // when there is none or the one held was destroyed. Not kept across loads.
    static InvokePump& Instance();
    // Any thread: a poster for the current pump, never making one; empty
    // (posting drops) when there is none.
    static Poster CurrentPoster();

    // Any thread, while the pump lives: queues the action for the next frame.
    void Invoke(Action callback);
    Poster poster() const { return Poster(shared_); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static bool Append(Shared& shared, Action callback);

    std::shared_ptr<Shared> shared_;
};

}  // namespace content
