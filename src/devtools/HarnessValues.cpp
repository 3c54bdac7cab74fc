/*
 * Reads two required numbers from a JSON object and narrows them to floats. The first failure ends
 * the parse and leaves its reason in `why`, so a body lacking both numbers reports only
 * f_distance.
 */
#include "devtools/HarnessValues.h"

#include <cmath>
#include <limits>

#include "platform/JsonText.h"

namespace devtools {

namespace {

std::optional<float> FiniteNumber(const platform::Json& root, const char* key, std::string& why) {
    auto it = root.find(key);
    if (it == root.end() || !it->is_number()) {
        why = std::string("no number \"") + key + "\"";
        return std::nullopt;
    }
    // Checked as a double before narrowing: 1e39 is finite here but exceeds the largest float,
    // about 3.4e38, so it is refused.
    const double value = it->get<double>();
    // Finite as a double and still finite once narrowed to the float it is written to.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
        why = std::string("\"") + key + "\" is not a finite number";
        return std::nullopt;
    }
    return static_cast<float>(value);
}

}  // namespace

std::optional<HarnessValues> ParseHarnessValues(std::string_view body, std::string& why) {
    std::string error;
    auto root = platform::JsonText::Parse(body, platform::JsonDuplicateKeys::KeepFirst, &error);
    // Valid JSON of another kind, such as an array, is refused here, before any key is looked up.
    if (!root || !root->is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    auto distance = FiniteNumber(*root, "f_distance", why);
    if (!distance) return std::nullopt;
    auto scale = FiniteNumber(*root, "f_scale", why);
    if (!scale) return std::nullopt;
    return HarnessValues{*distance, *scale};
}

}  // namespace devtools
