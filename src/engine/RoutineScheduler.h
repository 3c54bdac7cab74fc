#pragma once
// Owns every started routine and resumes them at the two routine phases of
// the frame: the main one after Update (next-frame, game-time, real-time,
// predicate and operation waits, in the order the waits began) and the one
// after rendering (end-of-frame waits). A routine belongs to the component
// that started it and is stopped with that component's object.
//
// Slots are reused; a handle carries the slot's generation so it never
// matches a later routine. Waiting costs one small entry in a list that is
// scanned once per frame, and no allocation.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Routine.h"

namespace engine {

class Component;
struct FrameTime;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const FrameTime& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the first step now. An empty handle when the owner's object is
    // inactive or destroyed (the routine is dropped with a warning).
    RoutineHandle Start(Routine routine, Component& owner, std::string_view name = {});
    // A routine awaited by another one; it belongs to the awaiting routine's owner.
    RoutineHandle StartNested(Routine routine, RoutineHandle parent);

    bool IsRunning(RoutineHandle handle) const;
    // The component a running routine belongs to; nullptr once it ended.
    const Component* OwnerOf(RoutineHandle handle) const;
    // A finished, stopped or never-started routine is a no-op. A routine that
    // stops itself (or is stopped while running) ends at its next suspension;
    // one stopped from its own wait's predicate ends once the predicate returned.
    void Stop(RoutineHandle handle);
    void StopNamed(const Component& owner, std::string_view name);
    void StopAll(const Component& owner);
    std::size_t CountOwned(const Component& owner) const;

    void ResumeWaiting();
    void ResumeEndOfFrame();

    std::size_t activeCount() const { return active_; }
    // Destroys every frame without running anything more (engine teardown).
    void Clear();

private:
    struct Slot {
        Routine::CoHandle handle;
        Component* owner = nullptr;
        std::string name;
        std::uint32_t generation = 1;
        std::uint32_t prevOwned = 0;
        std::uint32_t nextOwned = 0;
        std::uint32_t nextFree = 0;
        // A routine waiting for this one to end.
        RoutineHandle waiter;
        std::uint64_t ticket = 0;
        // The wait, copied out of the frame so a scan touches only the slots.
        WaitKind kind = WaitKind::None;
        std::uint64_t waitFrame = 0;
        double until = 0.0;
        RoutineHandle target;
        bool inUse = false;
        bool running = false;
        bool stopRequested = false;
    };
    struct Entry {
        std::uint32_t slot;
        std::uint64_t ticket;
    };

    std::uint32_t Allocate();
    RoutineHandle Launch(Routine::CoHandle h, Component& owner, std::string_view name);
    void Resume(std::uint32_t index);
    void File(std::uint32_t index);
    void PushWaiting(std::uint32_t index);
    bool IsDue(std::uint32_t index) const;
    void Finish(std::uint32_t index, bool completed);
    bool Valid(const Entry& e) const;
    void Unlink(std::uint32_t index);
    static std::string OperationName(const Component& owner, const std::string& name, const char* function);

    const FrameTime& time_;
    std::vector<Slot> slots_;
    std::uint32_t freeHead_ = 0;
    std::uint64_t nextTicket_ = 1;
    std::size_t active_ = 0;
    std::vector<Entry> waiting_;
    std::vector<Entry> scan_;
    std::vector<Entry> fresh_;
    bool scanning_ = false;
    std::vector<Entry> endOfFrame_;
    std::vector<Entry> endOfFrameScan_;
};

}  // namespace engine
