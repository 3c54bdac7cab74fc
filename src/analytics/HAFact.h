#pragma once
// One gaze sample of the heatmap and its upload row.
#include <cstdint>
#include <span>
#include <string>

namespace analytics {

struct HAFact {
    std::string fpr_slug;
    std::string session_id;
    std::int64_t timestamp = 0;  // UTC milliseconds
    std::int32_t pixel_idx = -1;
    float pitch = 0.0f;  // degrees, [0, 360)
    float yaw = 0.0f;

    void CopyFrom(const HAFact& other) { *this = other; }
    bool operator==(const HAFact&) const = default;

    // "fpr_slug,session_id,timestamp,pixel_idx,pitch,yaw\n", numbers locale-free.
    std::string ToCsvString() const;
    void AppendCsv(std::string& out) const;
    // The rows of the samples, no header.
    static std::string Convert2CSV(std::span<const HAFact> facts);
};

}  // namespace analytics
