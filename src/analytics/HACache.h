#pragma once
// The heatmap's sample list, shared by the sampler, the upload thread, the
// put's answer and the main thread: every access is one step under one lock.
// Also the cache file's JSON form, written and read as a stream so a full
// cache (568000 samples) never becomes a JSON tree.
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/HAFact.h"

namespace analytics {

class HACache {
public:
    void Append(HAFact fact);
    // At the end of the list, in order (requeued samples go behind newer ones).
    void AppendAll(std::vector<HAFact> facts);
    // Removes and returns at most `count` of the oldest samples.
    std::vector<HAFact> TakeOldest(std::size_t count);
    // Drops the oldest samples beyond `limit`, then copies the list.
    std::vector<HAFact> TrimAndCopy(std::size_t limit);
    void Replace(std::vector<HAFact> facts);
    std::size_t Count() const;
    bool Empty() const { return Count() == 0; }

    // {"cacheArray":[{"fpr_slug":…,"session_id":…,"timestamp":…,"pixel_idx":…,"pitch":…,"yaw":…}]}
    static std::string ToJson(std::span<const HAFact> facts);
    // None when the text is not such an object.
    static std::optional<std::vector<HAFact>> FromJson(std::string_view text);

private:
    mutable std::mutex lock_;
    std::deque<HAFact> cacheList_;
};

}  // namespace analytics
