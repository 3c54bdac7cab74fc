/*
 * Fills three tables, parameters, states and transitions, which refer to one another by index.
 * Names are looked up at the moment a transition or condition is added, so parameters and states
 * must be added before the transitions that use them. A name that is not found becomes -1 together
 * with a warning, and building goes on.
 */
#include "engine/AnimatorController.h"

#include "engine/Debug.h"

namespace engine {

AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::When(std::string_view parameter) {
    const int index = controller_.ParameterIndex(parameter);
    if (index < 0) Debug::LogWarning("AnimatorController: no parameter \"" + std::string(parameter) + "\"");
    // Added even when the index is -1: leaving the condition out would make the transition easier
    // to take, while -1 blocks it. The transition is reached by index because adding further ones
    // may move the vector's elements.
    controller_.transitions_[index_].conditions.push_back(Condition{index, true});
    return *this;
}

AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::WhenNot(std::string_view parameter) {
    const int index = controller_.ParameterIndex(parameter);
    if (index < 0) Debug::LogWarning("AnimatorController: no parameter \"" + std::string(parameter) + "\"");
    controller_.transitions_[index_].conditions.push_back(Condition{index, false});
    return *this;
}

AnimatorController::TransitionBuilder& AnimatorController::TransitionBuilder::ExitTime(float normalizedTime) {
    // There is one exit time per transition, so a later call replaces the earlier value, whereas
    // conditions add up.
    controller_.transitions_[index_].exitTime = normalizedTime;
    return *this;
}

AnimatorController& AnimatorController::AddTrigger(std::string name) {
    parameters_.push_back(Parameter{std::move(name), AnimatorParameterType::Trigger, false});
    return *this;
}

AnimatorController& AnimatorController::AddBool(std::string name, bool defaultValue) {
    parameters_.push_back(Parameter{std::move(name), AnimatorParameterType::Bool, defaultValue});
    return *this;
}

AnimatorController& AnimatorController::AddState(std::string name, float lengthSeconds) {
    states_.push_back(State{std::move(name), lengthSeconds});
    return *this;
}

// An unknown name leaves the previous default in place, which is index 0 if none was set.
void AnimatorController::SetDefaultState(std::string_view name) {
    const int index = StateIndex(name);
    if (index < 0) {
        Debug::LogWarning("AnimatorController: no state \"" + std::string(name) + "\"");
        return;
    }
    defaultState_ = index;
}

AnimatorController::TransitionBuilder AnimatorController::AddTransition(std::string_view from, std::string_view to,
                                                                        float durationSeconds) {
    const int fromIndex = from == AnyState ? -1 : StateIndex(from);
    const int toIndex = StateIndex(to);
    Transition t{fromIndex, toIndex, durationSeconds, std::nullopt, {}};
    // Both AnyState and an unknown source give -1, so the name itself is compared again. Without
    // that, a misspelled source would become a transition from any state.
    if ((from != AnyState && fromIndex < 0) || toIndex < 0) {
        Debug::LogWarning("AnimatorController: no state for \"" + std::string(from) + " -> " + std::string(to) + "\"");
        t.conditions.push_back(Condition{-1, true});  // never taken
    }
    transitions_.push_back(std::move(t));
    // The builder gets the position of the transition just added, so a chained When applies to
    // that one.
    return TransitionBuilder(*this, transitions_.size() - 1);
}

// Compares names exactly, and the first match wins: if a name is added twice, the second entry
// cannot be reached by name.
int AnimatorController::ParameterIndex(std::string_view name) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::StateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace engine
