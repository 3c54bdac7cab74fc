#pragma once
// Anything a routine can wait on that finishes by itself later: an HTTP
// transfer, an asynchronous scene load. Polled on the main thread.
namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    // 0..1; operations that cannot tell report 0 until done, then 1.
    virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

}  // namespace engine
