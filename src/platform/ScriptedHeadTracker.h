#pragma once
// A head tracker driven by a test frame by frame (Set), or by a head script:
// time-stamped yaw, pitch and roll lines, for headless runs (--head-script).
//
// Head script format (text, one sample a line):
//
//   # time  yaw  pitch  roll         seconds since start, degrees
//   0       0    0      0
//   2.5     30   10     0            30 degrees right, 10 degrees down
//   4       30   10     0
//   4       -45  0      0            equal times: a jump
//
// Blank lines and lines starting with '#' are skipped. Each sample line holds
// exactly four finite numbers separated by blanks; times never decrease.
// Positive yaw turns right, positive pitch looks down, positive roll tilts the
// top of the head to the left (the engine's conventions). Between two samples
// each angle moves linearly (no wrapping, so 350 to 370 is a 20 degree turn);
// before the first sample the first holds and after the last the last. The
// clock is real time since start-up, so a time scale does not change it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HeadTracker.h"

namespace platform {

struct HeadScriptSample {
    double time = 0.0;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
};

class ScriptedHeadTracker final : public HeadTracker {
public:
    static constexpr std::size_t kMaxScriptBytes = 16 * 1024 * 1024;

    // `now` gives the script's time; by default the engine's real time since start-up.
    explicit ScriptedHeadTracker(std::function<double()> now = {});

    // A fixed orientation, used while no script is loaded.
    void Set(float yaw, float pitch, float roll = 0.0f);
    void SetOrientation(const engine::Quaternion& orientation) { fixed_ = orientation; }

    // Replaces the script. On an error nothing changes and the message names the line.
    std::optional<std::string> LoadScript(std::string_view text);
    std::optional<std::string> LoadScriptFile(const std::string& path);
    bool hasScript() const { return !samples_.empty(); }
    const std::vector<HeadScriptSample>& samples() const { return samples_; }
    // The script's angles at time t.
    HeadScriptSample SampleAt(double t) const;

    engine::Quaternion Orientation() override;

private:
    std::function<double()> now_;
    engine::Quaternion fixed_{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<HeadScriptSample> samples_;
};

}  // namespace platform
