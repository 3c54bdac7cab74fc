#pragma once
// The watermark values a harness service answers, {"f_distance": n, "f_scale": n}.
#include <optional>
#include <string>
#include <string_view>

namespace devtools {

struct HarnessValues {
    float distance = 0.0f;
    float scale = 0.0f;
};

// Both numbers present and finite as 32-bit floats, else empty with `why` set.
// Never throws.
std::optional<HarnessValues> ParseHarnessValues(std::string_view body, std::string& why);

}  // namespace devtools
