#include "engine/Routine.h"

#include "engine/RoutineScheduler.h"

namespace engine {

bool detail::RoutineAwaiter::await_ready() {
    if (!parent.scheduler || !child.valid()) return true;
    started = parent.scheduler->StartNested(std::move(child), parent.self);
    // Finished inside its first step: the caller goes straight on.
    return !parent.scheduler->IsRunning(started);
}

bool detail::HandleAwaiter::await_ready() const {
    return !parent.scheduler || !parent.scheduler->IsRunning(target);
}

}  // namespace engine
