#pragma once
// The app version this process found in the preference "curVersion" when it
// started. Two components write that preference at start, in no fixed order;
// reading it once, before either writes, lets the update notice see an
// upgrade whichever writes first. The first read must come before the first
// write: the binding components take it when they are created, before any
// component of their scene starts.
#include <string>

namespace platform {
class Preferences;
}

namespace binding {

class LaunchVersion {
public:
    static constexpr const char* kKey = "curVersion";

    // The value at the first call of this process (empty when there was none).
    static const std::string& Previous(platform::Preferences& preferences);
    // True for the first caller of this process when the version changed
    // since the last start; false for every later caller.
    static bool TakeVersionChange(platform::Preferences& preferences, const std::string& appVersion);
    // A new process, for tests.
    static void Reset();
};

}  // namespace binding
