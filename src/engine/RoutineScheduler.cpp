/*
 * Runs coroutine frames in reusable slots and decides when each one goes on. Start and StartNested
 * lead through Launch to Resume, which runs one step and then either ends the routine in Finish or
 * records its wait in File. ResumeWaiting and ResumeEndOfFrame later walk the recorded entries,
 * while a routine awaited by another usually wakes it straight from Finish. Index 0 stands for
 * none in handles, owner lists and the free list. A step can start other routines and grow slots_,
 * so a Slot reference must be fetched again after it.
 */
#include "engine/RoutineScheduler.h"

#include <exception>
#include <utility>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Time.h"

namespace engine {

namespace {
// Sums of decimal frame deltas land a hair short of decimal ends (ten 0.1 s
// frames make 0.9999999999999999 s); count those as reached.
constexpr double kEpsilon = 1e-6;
}  // namespace

RoutineScheduler::RoutineScheduler(const FrameTime& time) : time_(time) {
    slots_.emplace_back();  // slot 0 is the empty handle
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
    for (std::uint32_t i = 1; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (!s.inUse) continue;
        Routine::CoHandle h = s.handle;
        // With the head at 0, StopNamed, StopAll and CountOwned find nothing for this owner while
        // the remaining frames are being destroyed.
        if (s.owner) s.owner->routineHead_ = 0;
        // The slot is reset before its frame goes, so a frame destructor that asks about this
        // routine finds it already ended.
        s = Slot{};
        s.generation = 0;
        if (h) h.destroy();
    }
    slots_.clear();
    slots_.emplace_back();
    freeHead_ = 0;
    active_ = 0;
    waiting_.clear();
    scan_.clear();
    fresh_.clear();
    endOfFrame_.clear();
    endOfFrameScan_.clear();
}

// Reuses the most recently freed slot, and grows the vector only when the free list is empty.
// Growing invalidates Slot references, so callers fetch theirs afterwards.
std::uint32_t RoutineScheduler::Allocate() {
    if (freeHead_ != 0) {
        std::uint32_t i = freeHead_;
        freeHead_ = slots_[i].nextFree;
        return i;
    }
    slots_.emplace_back();
    return static_cast<std::uint32_t>(slots_.size() - 1);
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component& owner, std::string_view name) {
    // From here the frame no longer belongs to the Routine object: it must be destroyed on refusal
    // or handed to Launch.
    Routine::CoHandle h = routine.Release();
    if (!h) return {};
    if (owner.destroying() || !owner.gameObject().activeInHierarchy()) {
        Debug::LogWarning(owner.TypeName() + ":StartCoroutine: object \"" + owner.name() +
                          "\" is inactive or destroyed; routine not started");
        h.destroy();
        return {};
    }
    return Launch(h, owner, name);
}

RoutineHandle RoutineScheduler::StartNested(Routine routine, RoutineHandle parent) {
    // When the parent has ended, the child is never released, so its frame is destroyed together
    // with the routine parameter.
    if (parent.slot == 0 || parent.slot >= slots_.size()) return {};
    const Slot& p = slots_[parent.slot];
    if (!p.inUse || p.generation != parent.generation) return {};
    Component* owner = p.owner;
    return owner ? Start(std::move(routine), *owner, {}) : RoutineHandle{};
}

RoutineHandle RoutineScheduler::Launch(Routine::CoHandle h, Component& owner, std::string_view name) {
    std::uint32_t index = Allocate();
    Slot& s = slots_[index];
    s.handle = h;
    s.owner = &owner;
    s.name.assign(name);
    s.inUse = true;
    s.running = false;
    s.stopRequested = false;
    s.waiter = {};
    s.ticket = 0;
    // Newest first in the owner's list; order there does not matter.
    s.prevOwned = 0;
    s.nextOwned = owner.routineHead_;
    if (owner.routineHead_ != 0) slots_[owner.routineHead_].prevOwned = index;
    owner.routineHead_ = index;
    ++active_;
    // Built before Resume, because the first step may end the routine and free the slot; the
    // returned handle then reads as finished.
    RoutineHandle handle{index, s.generation};
    // Both fields must be set before the first step: the awaiters for routines and handles treat a
    // null scheduler as nothing to wait for, and self tells StartNested who the parent is.
    h.promise().scheduler = this;
    h.promise().self = handle;
    Resume(index);
    return handle;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    if (handle.slot == 0 || handle.slot >= slots_.size()) return false;
    const Slot& s = slots_[handle.slot];
    return s.inUse && s.generation == handle.generation && !s.stopRequested;
}

const Component* RoutineScheduler::OwnerOf(RoutineHandle handle) const {
    return IsRunning(handle) ? slots_[handle.slot].owner : nullptr;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!IsRunning(handle)) return;
    Slot& s = slots_[handle.slot];
    // A coroutine may only be destroyed while suspended, and a predicate being polled lives inside
    // its frame. The flag therefore leaves the ending to Resume or ResumeWaiting.
    if (s.running) {
        s.stopRequested = true;  // ends when it next suspends
        return;
    }
    Finish(handle.slot, false);
}

void RoutineScheduler::StopNamed(const Component& owner, std::string_view name) {
    // Restart from the head after each stop: finishing may run frame
    // destructors, which may change the list.
    bool again = true;
    while (again) {
        again = false;
        for (std::uint32_t i = owner.routineHead_; i != 0; i = slots_[i].nextOwned) {
            Slot& s = slots_[i];
            if (s.stopRequested || s.name != name) continue;
            if (s.running) {
                s.stopRequested = true;
                continue;
            }
            Finish(i, false);
            again = true;
            break;
        }
    }
}

// The same walk as StopNamed without the name test. Running routines are flagged but stay listed,
// and flagged ones are skipped, so a pass that finishes nothing ends the loop.
void RoutineScheduler::StopAll(const Component& owner) {
    bool again = true;
    while (again) {
        again = false;
        for (std::uint32_t i = owner.routineHead_; i != 0; i = slots_[i].nextOwned) {
            Slot& s = slots_[i];
            if (s.stopRequested) continue;
            if (s.running) {
                s.stopRequested = true;
                continue;
            }
            Finish(i, false);
            again = true;
            break;
        }
    }
}

std::size_t RoutineScheduler::CountOwned(const Component& owner) const {
    std::size_t n = 0;
    for (std::uint32_t i = owner.routineHead_; i != 0; i = slots_[i].nextOwned) {
        // Agrees with IsRunning; activeCount still includes a flagged routine until Finish has run
        // for it.
        if (!slots_[i].stopRequested) ++n;
    }
    return n;
}

void RoutineScheduler::Resume(std::uint32_t index) {
    Routine::CoHandle h = slots_[index].handle;
    slots_[index].running = true;
    // Tickets start at 1, so 0 makes any entry still listed for this slot fail Valid.
    slots_[index].ticket = 0;
    h.promise().wait = {};
    h.resume();
    // The slot vector may have grown while the routine ran.
    Slot& s = slots_[index];
    s.running = false;
    // Tested before the stop flag: a routine that reaches its end in this step counts as completed
    // even if it was asked to stop, so its waiter goes on at once.
    if (h.done()) {
        Finish(index, true);
    } else if (s.stopRequested) {
        Finish(index, false);
    } else {
        File(index);
    }
}

void RoutineScheduler::File(std::uint32_t index) {
    Slot& s = slots_[index];
    const WaitRequest& w = s.handle.promise().wait;
    s.waitFrame = time_.frameCount;
    s.kind = w.kind;
    s.target = w.routine;
    s.ticket = 0;  // 0 while not in a list
    switch (w.kind) {
        case WaitKind::Seconds:
            // Begun at time 10.0, a wait of 0.5 s becomes due when the game time reaches 10.5,
            // give or take kEpsilon.
            s.until = time_.time + w.seconds;
            break;
        case WaitKind::RealSeconds:
            s.until = time_.unscaledTime + w.seconds;
            break;
        case WaitKind::EndOfFrame:
            s.ticket = nextTicket_++;
            endOfFrame_.push_back({index, s.ticket});
            return;
        case WaitKind::Routine:
            if (IsRunning(w.routine)) {
                Slot& target = slots_[w.routine.slot];
                // A target has room for one waiter. The place may be taken over when the recorded
                // waiter has ended or has since recorded a different wait.
                if (!IsRunning(target.waiter) || slots_[target.waiter.slot].target != w.routine) {
                    // The ticket stays 0 here; Finish relies on that to tell a waiter parked on
                    // its target from one queued in a list.
                    target.waiter = {index, s.generation};
                    return;  // resumed by the target when it ends
                }
            }
            break;  // a second waiter, or already over: polled
        default:
            break;
    }
    PushWaiting(index);
}

void RoutineScheduler::PushWaiting(std::uint32_t index) {
    // During a scan the entry goes to fresh_, because waiting_ is then collecting the older
    // entries that are not yet due. Joining them afterwards keeps the lists in the order the waits
    // began.
    slots_[index].ticket = nextTicket_++;
    Entry e{index, slots_[index].ticket};
    (scanning_ ? fresh_ : waiting_).push_back(e);
}

// Entries are not removed when a routine ends, so they are checked on use. Entry {3, 17} is
// dropped once slot 3 is freed, which zeroes its ticket, or has been given a later ticket such as
// 18.
bool RoutineScheduler::Valid(const Entry& e) const {
    const Slot& s = slots_[e.slot];
    return s.inUse && s.ticket == e.ticket && !s.running && !s.stopRequested;
}

bool RoutineScheduler::IsDue(std::uint32_t index) const {
    const Slot& s = slots_[index];
    // Comes before the frame test, so a polled waiter may go on in the same frame its target
    // ended.
    if (s.kind == WaitKind::Routine) return !IsRunning(s.target);
    // Keeps every other wait going until a later frame: one filed in frame 8 is not due before
    // frame 9, even for 0 seconds.
    if (time_.frameCount <= s.waitFrame) return false;
    switch (s.kind) {
        case WaitKind::Seconds:
            return time_.time + kEpsilon >= s.until;
        case WaitKind::RealSeconds:
            return time_.unscaledTime + kEpsilon >= s.until;
        case WaitKind::Poll: {
            // Read from the promise because the context points at the awaiter inside the suspended
            // frame, so the call is valid only while that frame exists.
            const WaitRequest& w = s.handle.promise().wait;
            return w.poll(w.context);
        }
        default:
            return true;
    }
}

void RoutineScheduler::ResumeWaiting() {
    scanning_ = true;
    // scan_ was left empty by the previous scan, so waiting_ starts empty here and takes back the
    // entries that are not due.
    scan_.swap(waiting_);
    for (std::size_t k = 0; k < scan_.size(); ++k) {
        const Entry e = scan_[k];
        if (!Valid(e)) continue;
        // A predicate or operation is a call out, like a step: marked running,
        // its routine can only be asked to stop meanwhile, so the frame (and
        // the predicate inside it) lives until the check has returned.
        slots_[e.slot].running = true;
        bool due = false;
        std::exception_ptr error;
        try {
            due = IsDue(e.slot);
        } catch (...) {
            error = std::current_exception();
        }
        Slot& s = slots_[e.slot];  // the slots may have grown meanwhile
        s.running = false;
        if (error) {
            // A throwing check ends the routine like a throwing step.
            s.handle.promise().error = error;
            // Without a stop request this counts as completed and the waiter resumes now; with
            // one, the waiter is queued for a routine phase.
            Finish(e.slot, !s.stopRequested);
            continue;
        }
        if (s.stopRequested) {
            Finish(e.slot, false);
            continue;
        }
        if (due) {
            Resume(e.slot);
        } else {
            // Kept with its old ticket, so it still passes Valid at the next scan.
            waiting_.push_back(e);
        }
    }
    scan_.clear();
    scanning_ = false;
    waiting_.insert(waiting_.end(), fresh_.begin(), fresh_.end());
    fresh_.clear();
}

void RoutineScheduler::ResumeEndOfFrame() {
    // Waits begun from here on belong to the next frame's end.
    endOfFrameScan_.swap(endOfFrame_);
    for (std::size_t k = 0; k < endOfFrameScan_.size(); ++k) {
        const Entry e = endOfFrameScan_[k];
        // No due test is made: an entry filed before this phase resumes here, even in the frame
        // that filed it.
        if (Valid(e)) Resume(e.slot);
    }
    endOfFrameScan_.clear();
}

void RoutineScheduler::Unlink(std::uint32_t index) {
    Slot& s = slots_[index];
    // A zero prevOwned marks the first routine in the list, so the owner's head has to move on
    // instead of a neighbour's link.
    if (s.prevOwned != 0) {
        slots_[s.prevOwned].nextOwned = s.nextOwned;
    } else if (s.owner) {
        s.owner->routineHead_ = s.nextOwned;
    }
    if (s.nextOwned != 0) slots_[s.nextOwned].prevOwned = s.prevOwned;
    s.prevOwned = s.nextOwned = 0;
}

std::string RoutineScheduler::OperationName(const Component& owner, const std::string& name,
                                            const char* function) {
    if (!name.empty()) return owner.TypeName() + ":" + name;
    // "engine::Routine ns::Class::Operation(args)" -> "Class:Operation"
    std::string_view f = function ? function : "";
    f = f.substr(0, f.find('('));
    if (auto space = f.rfind(' '); space != std::string_view::npos) f = f.substr(space + 1);
    std::string_view op = f, cls;
    if (auto sep = f.rfind("::"); sep != std::string_view::npos) {
        op = f.substr(sep + 2);
        std::string_view rest = f.substr(0, sep);
        auto prev = rest.rfind("::");
        cls = prev == std::string_view::npos ? rest : rest.substr(prev + 2);
    }
    // A free function has no class part, so the owner's type stands in: "engine::Routine Blink()"
    // started by a Fader gives "Fader:Blink".
    if (cls.empty()) return owner.TypeName() + ":" + std::string(op.empty() ? "routine" : op);
    return std::string(cls) + ":" + std::string(op);
}

void RoutineScheduler::Finish(std::uint32_t index, bool completed) {
    Slot& s = slots_[index];
    Routine::CoHandle h = s.handle;
    Component* owner = s.owner;
    const RoutineHandle waiter = s.waiter;
    const RoutineHandle self{index, s.generation};
    // The error, waiter and names are copied out first, because the slot is cleared below and a
    // frame destructor could start a routine that reuses it.
    std::exception_ptr error = h.promise().error;
    std::string operation;
    if (error && owner) operation = OperationName(*owner, s.name, h.promise().function);

    // Must run while s.owner is still set, since Unlink uses it to move the list head.
    Unlink(index);
    s.handle = {};
    s.owner = nullptr;
    s.name.clear();
    s.waiter = {};
    s.inUse = false;
    s.running = false;
    s.stopRequested = false;
    s.ticket = 0;
    // Old handles stop matching here: {5, 1} reads as finished once slot 5 is at generation 2. A
    // wrap to 0 is moved on to 1, the value new slots start with.
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    s.nextFree = freeHead_;
    freeHead_ = index;
    --active_;
    // Frame destructors may run user code; the slot is already consistent.
    h.destroy();

    // An exception ends only its own routine: it is logged, and the waiter below still goes on.
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Debug::LogWarning(operation + ": " + e.what());
        } catch (...) {
            Debug::LogWarning(operation + ": unknown exception");
        }
    }

    if (!IsRunning(waiter)) return;
    Slot& w = slots_[waiter.slot];
    // Wakes only a waiter parked on this very run. One with a ticket is already in a list, where
    // IsDue will notice that the target ended.
    if (w.running || w.ticket != 0 || w.kind != WaitKind::Routine || w.target != self) return;
    if (completed) {
        Resume(waiter.slot);
    } else {
        // A stopped target lets its waiter go on at the next routine phase.
        PushWaiting(waiter.slot);
    }
}

}  // namespace engine
