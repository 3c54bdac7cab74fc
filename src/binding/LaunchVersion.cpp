/*
 * Holds one process-wide record of the stored version as first read, and lets a single caller
 * claim the change.
 */
#include "binding/LaunchVersion.h"

#include <optional>

#include "platform/Preferences.h"

namespace binding {

namespace {

struct State {
    std::optional<std::string> previous;
    bool changeTaken = false;
};

State& Launch() {
    static State state;
    return state;
}

}  // namespace

const std::string& LaunchVersion::Previous(platform::Preferences& preferences) {
    State& s = Launch();
    if (!s.previous) s.previous = preferences.GetString(kKey, "");
    return *s.previous;
}

bool LaunchVersion::TakeVersionChange(platform::Preferences& preferences, const std::string& appVersion) {
    const std::string& previous = Previous(preferences);
    State& s = Launch();
    // With "1.0" stored and "1.1" running, the first call returns true and the next false. An
    // empty previous value is not a change.
    if (s.changeTaken || previous.empty() || previous == appVersion) return false;
    s.changeTaken = true;
    return true;
}

void LaunchVersion::Reset() { Launch() = State{}; }

}  // namespace binding
