#pragma once
// A state machine for Animators, built in code per template and shared by
// the animators of every copy:
//
//   auto c = std::make_shared<engine::AnimatorController>();
//   c->AddTrigger("isOpen").AddTrigger("isClosed");
//   c->AddState("Closed").AddState("Open", 0.5f);        // the first state is the default
//   c->AddTransition("Closed", "Open", 0.25f).When("isOpen");
//   c->AddTransition("Open", "Closed", 0.25f).When("isClosed");
//   c->AddTransition(engine::AnimatorController::AnyState, "Closed").WhenNot("visible");
//
// A transition is taken when all its conditions hold (a trigger set, a bool
// true; WhenNot: a bool false) and, with an exit time, once the state has
// played that fraction of its length. Transitions from any state are tried
// before those of the current state, each group in the order added.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorParameterType { Trigger, Bool };

class AnimatorController {
public:
    static constexpr std::string_view AnyState = "Any State";

    struct Parameter {
        std::string name;
        AnimatorParameterType type;
        bool defaultValue;
    };
    struct State {
        std::string name;
        // Seconds one play of the state lasts; exit times are fractions of it.
        float length;
    };
    struct Condition {
        int parameter;  // -1: a name the controller does not have; never holds
        bool wanted;    // a trigger set or a bool true; false: a bool false
    };
    struct Transition {
        int from;  // -1: any state
        int to;
        float duration;
        std::optional<float> exitTime;
        std::vector<Condition> conditions;
    };

    class TransitionBuilder {
    public:
        // The trigger set, or the bool true.
        TransitionBuilder& When(std::string_view parameter);
        // The bool false.
        TransitionBuilder& WhenNot(std::string_view parameter);
        // Only once the source state has played this fraction of its length.
        TransitionBuilder& ExitTime(float normalizedTime);

    private:
        friend class AnimatorController;
        TransitionBuilder(AnimatorController& controller, std::size_t index) : controller_(controller), index_(index) {}
        AnimatorController& controller_;
        std::size_t index_;
    };

    AnimatorController& AddTrigger(std::string name);
    AnimatorController& AddBool(std::string name, bool defaultValue = false);
    AnimatorController& AddState(std::string name, float lengthSeconds = 0.0f);
    void SetDefaultState(std::string_view name);
    // From a state or AnyState to a state, blending over durationSeconds.
    // An unknown state is a warning and gives a transition that is never taken.
    TransitionBuilder AddTransition(std::string_view from, std::string_view to, float durationSeconds = 0.0f);

    int ParameterIndex(std::string_view name) const;
    int StateIndex(std::string_view name) const;
    const std::vector<Parameter>& parameters() const { return parameters_; }
    const std::vector<State>& states() const { return states_; }
    const std::vector<Transition>& transitions() const { return transitions_; }
    int defaultState() const { return defaultState_; }

private:
    std::vector<Parameter> parameters_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    int defaultState_ = 0;
};

}  // namespace engine
