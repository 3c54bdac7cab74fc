#pragma once
// Timed routines as C++20 coroutines. A component starts one with
// StartCoroutine(SomeRoutine()); its first step runs inside that call, and each
// co_await hands control back to the main loop until the wait is over:
//
//   engine::Routine Fader::FadeIn() {
//       co_await engine::NextFrame{};                        // the next frame's routine phase
//       co_await engine::WaitForSeconds(0.5);                // scaled game time
//       co_await engine::WaitForSecondsRealtime(1.0);        // unscaled time
//       co_await engine::WaitForEndOfFrame{};                // after rendering, this frame
//       co_await engine::WaitUntil{[this] { return ready_; }};
//       co_await request;                                    // std::shared_ptr<AsyncOperation>
//       co_await LoadFace();                                 // another routine, started here
//   }
//
// Every wait suspends at least until the next resume point, so a wait of 0 s,
// a true predicate or a finished operation still yield a frame. Awaiting
// another routine is the exception: one that finishes inside its first step
// lets the caller go on at once, one that finishes later resumes its caller
// right away in the same frame, and one that is stopped lets its caller go on
// at the next routine phase.
//
// Member functions (which capture `this`) and free functions with parameters
// taken by value are safe: the frame keeps them. A lambda with captures is
// not: its closure dies at the end of the start expression.
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <source_location>
#include <utility>

#include "engine/AsyncOperation.h"

namespace engine {

class RoutineScheduler;

// Names one started routine; reads as finished once it ended or was stopped,
// and never matches a later routine that reuses its slot.
struct RoutineHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    bool empty() const { return slot == 0; }
    explicit operator bool() const { return slot != 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

struct NextFrame {};
struct WaitForEndOfFrame {};
struct WaitForSeconds {
    explicit WaitForSeconds(double s) : seconds(s) {}
    double seconds;
};
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    double seconds;
};
template <typename F>
struct WaitUntil {
    F predicate;
};
template <typename F>
WaitUntil(F) -> WaitUntil<F>;
template <typename F>
struct WaitWhile {
    F predicate;
};
template <typename F>
WaitWhile(F) -> WaitWhile<F>;

enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Poll, Routine };

// What a suspended routine waits for; written by the awaiters, read by the scheduler.
struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
    // Poll: true once the wait is over. Runs on the main thread in the routine phase.
    bool (*poll)(void* context) = nullptr;
    void* context = nullptr;
    RoutineHandle routine{};

    static WaitRequest Of(WaitKind kind, double seconds = 0.0) {
        WaitRequest w;
        w.kind = kind;
        w.seconds = seconds;
        return w;
    }
    static WaitRequest Polling(bool (*poll)(void*), void* context) {
        WaitRequest w = Of(WaitKind::Poll);
        w.poll = poll;
        w.context = context;
        return w;
    }
    static WaitRequest ForRoutine(RoutineHandle routine) {
        WaitRequest w = Of(WaitKind::Routine);
        w.routine = routine;
        return w;
    }
};

namespace detail {
struct RoutinePromise;
}

class Routine {
public:
    using promise_type = detail::RoutinePromise;
    using CoHandle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    bool valid() const { return static_cast<bool>(handle_); }
    // Hands the suspended frame over to the scheduler.
    CoHandle Release() { return std::exchange(handle_, {}); }

private:
    friend struct detail::RoutinePromise;
    explicit Routine(CoHandle handle) : handle_(handle) {}
    CoHandle handle_;
};

namespace detail {

struct SuspendWith {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::CoHandle h) noexcept;
    void await_resume() const noexcept {}
};

template <typename F, bool Until>
struct PredicateAwaiter {
    F predicate;
    static bool Poll(void* self) { return static_cast<bool>(static_cast<PredicateAwaiter*>(self)->predicate()) == Until; }
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::CoHandle h) noexcept;
    void await_resume() const noexcept {}
};

struct OperationAwaiter {
    std::shared_ptr<AsyncOperation> operation;
    static bool Poll(void* self) { return static_cast<OperationAwaiter*>(self)->operation->isDone(); }
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::CoHandle h) noexcept;
    void await_resume() const noexcept {}
};

struct RoutineAwaiter {
    RoutinePromise& parent;
    Routine child;
    RoutineHandle started{};
    bool await_ready();
    void await_suspend(Routine::CoHandle h) noexcept;
    void await_resume() const noexcept {}
};

struct HandleAwaiter {
    RoutinePromise& parent;
    RoutineHandle target;
    bool await_ready() const;
    void await_suspend(Routine::CoHandle h) noexcept;
    void await_resume() const noexcept {}
};

struct RoutinePromise {
    // The default argument is evaluated inside the coroutine, so it names
    // the routine's own function; used when an exception ends it.
    explicit RoutinePromise(std::source_location where = std::source_location::current()) noexcept
        : function(where.function_name()) {}

    Routine get_return_object() noexcept { return Routine(Routine::CoHandle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    SuspendWith await_transform(NextFrame) noexcept { return {WaitRequest::Of(WaitKind::NextFrame)}; }
    SuspendWith await_transform(WaitForEndOfFrame) noexcept { return {WaitRequest::Of(WaitKind::EndOfFrame)}; }
    SuspendWith await_transform(WaitForSeconds w) noexcept { return {WaitRequest::Of(WaitKind::Seconds, w.seconds)}; }
    SuspendWith await_transform(WaitForSecondsRealtime w) noexcept {
        return {WaitRequest::Of(WaitKind::RealSeconds, w.seconds)};
    }
    template <typename F>
    PredicateAwaiter<F, true> await_transform(WaitUntil<F> w) {
        return {std::move(w.predicate)};
    }
    template <typename F>
    PredicateAwaiter<F, false> await_transform(WaitWhile<F> w) {
        return {std::move(w.predicate)};
    }
    template <std::derived_from<AsyncOperation> Op>
    OperationAwaiter await_transform(std::shared_ptr<Op> op) {
        return {std::move(op)};
    }
    RoutineAwaiter await_transform(Routine&& child) { return {*this, std::move(child)}; }
    HandleAwaiter await_transform(RoutineHandle target) { return {*this, target}; }

    WaitRequest wait;
    std::exception_ptr error;
    const char* function;
    RoutineScheduler* scheduler = nullptr;
    RoutineHandle self;
};

inline void SuspendWith::await_suspend(Routine::CoHandle h) noexcept { h.promise().wait = request; }

template <typename F, bool Until>
void PredicateAwaiter<F, Until>::await_suspend(Routine::CoHandle h) noexcept {
    h.promise().wait = WaitRequest::Polling(&Poll, this);
}

inline void OperationAwaiter::await_suspend(Routine::CoHandle h) noexcept {
    // A missing operation is over at once; it still yields a frame.
    h.promise().wait = operation ? WaitRequest::Polling(&Poll, this) : WaitRequest::Of(WaitKind::NextFrame);
}

inline void RoutineAwaiter::await_suspend(Routine::CoHandle h) noexcept {
    h.promise().wait = WaitRequest::ForRoutine(started);
}

inline void HandleAwaiter::await_suspend(Routine::CoHandle h) noexcept {
    h.promise().wait = WaitRequest::ForRoutine(target);
}

}  // namespace detail

}  // namespace engine
