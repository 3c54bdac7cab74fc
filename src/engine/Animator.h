#pragma once
// Plays an AnimatorController's state machine on one object. Each frame, in
// the Animate phase (after Update and the routines, before LateUpdate), a
// switched-on animator advances by the frame's game time: when no
// transition runs, the first one whose conditions hold starts, consuming
// the triggers it tested; then time moves on (a transition that ends lets
// the next one start at once). Triggers stay set until a transition
// consumes them or they are reset. While a transition runs, the current
// state is still its source and no other transition starts. Switching the animator on (again) starts over: the
// default state, every parameter at its default. stateEntered is raised
// for the default state on the first advance and for each state a
// transition starts towards.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimatorController.h"
#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {

class Animator : public Component {
public:
    Animator();
    explicit Animator(std::shared_ptr<const AnimatorController> controller);

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
    bool hasController() const { return controller_ != nullptr && !controller_->states().empty(); }

    // An unknown name is a warning.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    // False for an unknown name.
    bool GetBool(std::string_view name) const;
    bool IsTriggerSet(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Empty without a controller.
    const std::string& currentStateName() const;
    bool IsInState(std::string_view name) const { return currentStateName() == name; }
    // Seconds in the current state, and that as a fraction of its length
    // (0 for a state without a length).
    float currentStateTime() const { return stateTime_; }
    float normalizedTime() const;

    bool IsInTransition() const { return inTransition_; }
    // "Source -> Destination" of the running transition; empty when none runs.
    const std::string& transitionName() const { return transitionName_; }
    // The destination of the running transition; empty when none runs.
    const std::string& nextStateName() const;

    // The name of the state being entered.
    Event<const std::string&> stateEntered;

    // One step of the state machine; the engine calls it every frame.
    void Advance(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Restart();
    bool Holds(const AnimatorController::Transition& t) const;
    bool TryTransitions();
    void Take(const AnimatorController::Transition& t);
    void Enter(int state);
    int Parameter(std::string_view name, bool warn) const;

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<bool> values_;
    int state_ = 0;
    int next_ = -1;
    float stateTime_ = 0.0f;
    float nextTime_ = 0.0f;
    float transitionTime_ = 0.0f;
    float transitionDuration_ = 0.0f;
    bool inTransition_ = false;
    bool started_ = false;
    std::string transitionName_;
    std::uint64_t registryOrder_ = 0;
};

}  // namespace engine
