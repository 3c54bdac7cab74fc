#include "viewer/RepeatingEventCaller.h"

namespace viewer {

void RepeatingEventCaller::FixedUpdate() {
    if (callOnStart) {
        repeatingEvent.Raise();
        callOnStart = false;
    }
    // The routine's first step marks the raise queued inside this call, so the
    // other fixed steps of the frame start nothing more.
    if (!isEventQueued) StartCoroutine(DelayedRaise(), "DelayedRaise");
}

engine::Routine RepeatingEventCaller::DelayedRaise() {
    if (isEventQueued) co_return;
    isEventQueued = true;
    co_await engine::WaitForSeconds(frequencyInSeconds);
    repeatingEvent.Raise();
    isEventQueued = false;
}

}  // namespace viewer
