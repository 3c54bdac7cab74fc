/*
 * Advances the enabled animators in the Animate phase through one hook per engine. SetTrigger,
 * ResetTrigger and SetBool only write flags into values_, which is indexed like the controller's
 * parameters; the state changes later, in Advance. From there TryTransitions picks a transition
 * with Holds, Take consumes its triggers and either starts a blend or switches at once, and Enter
 * tells the listeners. next_ is a usable state index only while inTransition_ is true.
 */
#include "engine/Animator.h"

#include <exception>

#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/Engine.h"

namespace engine {

namespace {

// The name getters return references, so the empty result needs a string that outlives the call.
const std::string kEmpty;

// The engine's animators and the one Animate hook that advances them.
struct AnimatorSystem {
    ComponentRegistry<Animator> animators;
    bool hooked = false;

    // The first animator added installs the hook and later ones only join the registry; a second
    // hook would advance every animator twice a frame. The hook keeps pointers to this system and
    // the engine, so it relies on both staying alive while it can run.
    void Add(Animator& a, std::uint64_t& order) {
        animators.Add(a, order);
        if (hooked) return;
        hooked = true;
        Engine& engine = a.engine();
        engine.AddPhaseHook(FramePhase::Animate, [this, &engine] {
            const float dt = engine.frameTime().deltaTime;
            animators.ForEach([dt](Animator& x) {
                // Tested at the moment of each step, because a stateEntered listener of an earlier
                // animator may have disabled or destroyed this one during the same pass.
                if (x.isActiveAndEnabled() && !x.destroying()) x.Advance(dt);
            });
        });
    }
};

}  // namespace

// Room for 64 characters up front, so that building an ordinary "A -> B" name when a blend starts
// needs no allocation.
Animator::Animator() { transitionName_.reserve(64); }

Animator::Animator(std::shared_ptr<const AnimatorController> controller) : Animator() {
    controller_ = std::move(controller);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    Restart();
}

// Rebuilds the flags in parameter order, since indices from a previous controller mean nothing in
// a new one. No event is raised here: clearing started_ makes the next Advance announce the
// default state.
void Animator::Restart() {
    values_.clear();
    if (controller_) {
        for (const auto& p : controller_->parameters()) values_.push_back(p.defaultValue);
    }
    state_ = controller_ ? controller_->defaultState() : 0;
    next_ = -1;
    stateTime_ = nextTime_ = transitionTime_ = transitionDuration_ = 0.0f;
    inTransition_ = false;
    started_ = false;
    transitionName_.clear();
}

void Animator::OnEnable() {
    Restart();
    engine().Facility<AnimatorSystem>().Add(*this, registryOrder_);
}

void Animator::OnDisable() { engine().Facility<AnimatorSystem>().animators.Remove(*this); }

// The setters ask for a warning on an unknown name, while the queries pass false and quietly get
// -1.
int Animator::Parameter(std::string_view name, bool warn) const {
    const int index = controller_ ? controller_->ParameterIndex(name) : -1;
    if (index < 0 && warn) {
        Debug::LogWarning("Animator: no parameter \"" + std::string(name) + "\" on \"" + gameObject().name() + "\"");
    }
    return index;
}

void Animator::SetTrigger(std::string_view name) {
    const int i = Parameter(name, true);
    // A trigger is a single flag, so setting it twice before a transition consumes it counts once.
    if (i >= 0) values_[static_cast<std::size_t>(i)] = true;
}

void Animator::ResetTrigger(std::string_view name) {
    const int i = Parameter(name, true);
    if (i >= 0) values_[static_cast<std::size_t>(i)] = false;
}

void Animator::SetBool(std::string_view name, bool value) {
    const int i = Parameter(name, true);
    if (i >= 0) values_[static_cast<std::size_t>(i)] = value;
}

bool Animator::GetBool(std::string_view name) const {
    const int i = Parameter(name, false);
    return i >= 0 && values_[static_cast<std::size_t>(i)];
}

bool Animator::IsTriggerSet(std::string_view name) const { return GetBool(name); }

bool Animator::HasParameter(std::string_view name) const { return Parameter(name, false) >= 0; }

const std::string& Animator::currentStateName() const {
    if (!hasController()) return kEmpty;
    return controller_->states()[static_cast<std::size_t>(state_)].name;
}

const std::string& Animator::nextStateName() const {
    if (!inTransition_ || !hasController()) return kEmpty;
    return controller_->states()[static_cast<std::size_t>(next_)].name;
}

float Animator::normalizedTime() const {
    if (!hasController()) return 0.0f;
    const float length = controller_->states()[static_cast<std::size_t>(state_)].length;
    // Not capped at 1: 0.75 s in a state of length 0.5 gives 1.5.
    return length > 0.0f ? stateTime_ / length : 0.0f;
}

// A negative source matches every state. The exit time is a fraction of the current state's
// length, so 0.75 of a 2 s state holds from 1.5 s on; for a state without a length it is ignored.
// A condition on an unknown parameter fails before its index is used.
bool Animator::Holds(const AnimatorController::Transition& t) const {
    if (t.to < 0 || (t.from >= 0 && t.from != state_)) return false;
    if (t.exitTime) {
        const float length = controller_->states()[static_cast<std::size_t>(state_)].length;
        if (length > 0.0f && stateTime_ < *t.exitTime * length) return false;
    }
    for (const auto& c : t.conditions) {
        if (c.parameter < 0) return false;
        if (values_[static_cast<std::size_t>(c.parameter)] != c.wanted) return false;
    }
    return true;
}

void Animator::Enter(int state) {
    const std::string& name = controller_->states()[static_cast<std::size_t>(state)].name;
    // A listener's exception becomes a warning, so it cannot break off the step or keep the
    // remaining animators from advancing.
    try {
        stateEntered.Raise(name);
    } catch (const std::exception& e) {
        Debug::LogWarning(TypeName() + ":stateEntered: " + e.what());
    }
}

// Expects a transition that Holds has just accepted, which is what makes the indices below valid.
// Only triggers are cleared; bools keep their value. With a duration, state_ stays at the source
// until Advance ends the blend, otherwise it changes here.
void Animator::Take(const AnimatorController::Transition& t) {
    for (const auto& c : t.conditions) {
        const auto& p = controller_->parameters()[static_cast<std::size_t>(c.parameter)];
        if (p.type == AnimatorParameterType::Trigger) values_[static_cast<std::size_t>(c.parameter)] = false;
    }
    const auto& states = controller_->states();
    if (t.duration > 0.0f) {
        transitionName_.assign(states[static_cast<std::size_t>(state_)].name);
        transitionName_.append(" -> ");
        transitionName_.append(states[static_cast<std::size_t>(t.to)].name);
        inTransition_ = true;
        next_ = t.to;
        nextTime_ = 0.0f;
        transitionTime_ = 0.0f;
        transitionDuration_ = t.duration;
    } else {
        state_ = t.to;
        stateTime_ = 0.0f;
    }
    // Comes last so that listeners asking for the state or the transition already see the new
    // values.
    Enter(t.to);
}

// The first pass looks only at transitions from any state, the second only at those with a named
// source. At most one is taken per call.
bool Animator::TryTransitions() {
    const auto& transitions = controller_->transitions();
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& t : transitions) {
            if ((t.from < 0) != (pass == 0)) continue;
            if (!Holds(t)) continue;
            Take(t);
            return true;
        }
    }
    return false;
}

void Animator::Advance(float deltaTime) {
    if (!hasController()) return;
    // The parameter count no longer matches when parameters were added to the controller after the
    // last restart; starting over gives each one a flag again.
    if (values_.size() != controller_->parameters().size()) Restart();
    if (!started_) {
        started_ = true;
        // The default state is announced before transitions are tried, so a trigger set by a
        // listener can already count in this step.
        Enter(state_);
    }
    // A transition taken now plays this frame's time already.
    if (!inTransition_) TryTransitions();
    stateTime_ += deltaTime;
    if (!inTransition_) return;
    // The source's clock, the target's clock and the blend's clock all move together during a
    // blend.
    transitionTime_ += deltaTime;
    nextTime_ += deltaTime;
    if (transitionTime_ < transitionDuration_) return;
    state_ = next_;
    // The target has been playing since the blend began and keeps that time. With a 0.25 s blend
    // and steps of 0.1 s, the third step reaches 0.3 s, and the target becomes current at 0.3 s
    // rather than 0.
    stateTime_ = nextTime_;
    next_ = -1;
    inTransition_ = false;
    transitionName_.clear();
    // A trigger that waited through the blend is taken at once.
    TryTransitions();
}

}  // namespace engine
