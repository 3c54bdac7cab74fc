#pragma once
// Raises a parameterless event again and again, each time frequencyInSeconds
// of game time after the previous raise, driven by the fixed step. In the
// lobby its event runs the binding check of the viewer's state machine, which
// also sets the period; a new period takes effect at the next wait, never in
// the wait under way.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Routine.h"

namespace viewer {

// Listeners are bound on scene objects, tied to their owners' lifetimes.
using RepeatEvent = engine::Event<>;

class RepeatingEventCaller : public engine::Component {
public:
    float frequencyInSeconds = 5;
    // Raise once at the first fixed step, then as usual.
    bool callOnStart = false;
    RepeatEvent repeatingEvent;
    bool isEventQueued = false;

protected:
    void FixedUpdate() override;

private:
    engine::Routine DelayedRaise();
};

}  // namespace viewer
