/*
 * Produces a head orientation from a timed script, or from a fixed pose while no script is loaded.
 * LoadScript parses lines of time, yaw, pitch and roll into samples ordered by time; Orientation
 * reads the clock and interpolates between the two samples around that moment.
 */
#include "platform/ScriptedHeadTracker.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/Time.h"
#include "platform/AtomicFile.h"

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a line into blank-separated numbers; false on anything that is not a finite number.
bool ReadNumbers(std::string_view line, std::vector<double>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i == line.size()) break;
        std::size_t end = i;
        while (end < line.size() && !IsBlank(line[end])) ++end;
        double value = 0.0;
        const char* first = line.data() + i;
        const char* last = line.data() + end;
        if (*first == '+') ++first;  // from_chars takes no plus sign
        auto [ptr, ec] = std::from_chars(first, last, value);
        // Checking ptr refuses a number with a tail, such as "12abc". The isfinite test is needed
        // because from_chars also accepts "inf" and "nan".
        if (ec != std::errc() || ptr != last || !std::isfinite(value)) return false;
        out.push_back(value);
        i = end;
    }
    return true;
}

}  // namespace

ScriptedHeadTracker::ScriptedHeadTracker(std::function<double()> now) : now_(std::move(now)) {
    if (!now_) now_ = [] { return engine::Time::unscaledTime(); };
}

// Euler takes pitch before yaw, unlike this function and the script's columns.
void ScriptedHeadTracker::Set(float yaw, float pitch, float roll) { fixed_ = engine::Quat::Euler(pitch, yaw, roll); }

// Returns nothing on success and a message on failure. Samples gather in a local list, so a failed
// load leaves the previous script in force.
std::optional<std::string> ScriptedHeadTracker::LoadScript(std::string_view text) {
    std::vector<HeadScriptSample> samples;
    std::vector<double> numbers;
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    // With no newline left, end becomes the text's size and pos moves one past it, which ends the
    // loop after the last line.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        std::size_t first = 0;
        while (first < line.size() && IsBlank(line[first])) ++first;
        if (first == line.size() || line[first] == '#') continue;
        auto where = "head script line " + std::to_string(lineNumber) + ": ";
        if (!ReadNumbers(line, numbers) || numbers.size() != 4) {
            return where + "expected four numbers: time yaw pitch roll";
        }
        constexpr double kMaxAngle = 1e6;  // far beyond any turn, well inside float
        for (std::size_t i = 1; i < 4; ++i) {
            if (std::fabs(numbers[i]) > kMaxAngle) return where + "an angle is out of range";
        }
        HeadScriptSample s{numbers[0], static_cast<float>(numbers[1]), static_cast<float>(numbers[2]),
                           static_cast<float>(numbers[3])};
        // Equal times are allowed and make the pose jump at that moment. SampleAt relies on this
        // order for its binary search.
        if (!samples.empty() && s.time < samples.back().time) return where + "time goes backwards";
        samples.push_back(s);
    }
    if (samples.empty()) return std::string("head script has no samples");
    samples_ = std::move(samples);
    return std::nullopt;
}

std::optional<std::string> ScriptedHeadTracker::LoadScriptFile(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return "no head script at " + path;
    // Checked before reading, so an oversized file is not loaded into memory.
    if (size > kMaxScriptBytes) return "head script " + path + " is too large";
    FileRead file = AtomicFile::Read(path);
    if (!file) return "head script " + path + " cannot be read: " + file.error;
    return LoadScript(file.bytes);
}

HeadScriptSample ScriptedHeadTracker::SampleAt(double t) const {
    if (samples_.empty()) return {};
    // Outside the script's span the nearest end sample holds. These two returns also guarantee
    // that the search below finds a sample that has a predecessor.
    if (t <= samples_.front().time) return samples_.front();
    if (t >= samples_.back().time) return samples_.back();
    // The first sample later than t; its predecessor is at or before t.
    auto next = std::upper_bound(samples_.begin(), samples_.end(), t,
                                 [](double time, const HeadScriptSample& s) { return time < s.time; });
    const HeadScriptSample& b = *next;
    const HeadScriptSample& a = *(next - 1);
    // The divisor is positive, since a is at or before t and b is later. With yaw 10 at time 1 and
    // yaw 30 at time 3, t = 1.5 gives f = 0.25 and yaw 15.
    float f = static_cast<float>((t - a.time) / (b.time - a.time));
    // Angles are blended as plain numbers without wrapping: halfway from 350 to 10 is 180, not 0.
    // A script that should cross 360 continues to 370.
    auto lerp = [f](float x, float y) { return x + (y - x) * f; };
    return {t, lerp(a.yaw, b.yaw), lerp(a.pitch, b.pitch), lerp(a.roll, b.roll)};
}

engine::Quaternion ScriptedHeadTracker::Orientation() {
    // A loaded script takes precedence over the pose given to Set.
    if (samples_.empty()) return fixed_;
    HeadScriptSample s = SampleAt(now_());
    return engine::Quat::Euler(s.pitch, s.yaw, s.roll);
}

}  // namespace platform
