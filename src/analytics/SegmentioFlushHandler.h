#pragma once
// The usage-event queue: messages wait here, oldest first, and are kept in a
// cache file across restarts. An enqueue sends one batch of at most 20 when
// the queue is long enough, the send interval has passed and no request is in
// flight; a failed batch goes back to the front. The in-memory queue is the
// truth: a cache file that cannot be written is reported and skipped.
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>

#include "analytics/SegmentioClient.h"
#include "analytics/SegmentioRequestHandler.h"
#include "platform/JsonText.h"

namespace analytics::Segmentio {

struct Statistics {
    std::int32_t Submitted = 0;
    std::int32_t Succeeded = 0;
    std::int32_t Failed = 0;
};

class BatchingFlushHandler {
public:
    static constexpr const char* SEG_SAVE_PATH = "/seg_cache.idx";

    // `cacheFile` is the full path (empty: no cache); `now` gives monotonic seconds.
    BatchingFlushHandler(std::string secret, const Options& options, platform::HttpClient* http,
                         std::string cacheFile, std::function<double()> now, Statistics& statistics);

    void Process(platform::OrderedJson action);
    // Notices a finished request.
    void Poll();
    // Drops the queue; nothing more is sent.
    void Dispose();

    const std::deque<platform::OrderedJson>& actionQueue() const { return actionQueue_; }
    bool requestInFlight() const { return !requestHandler_.IsReady(); }

private:
    void Load();
    void Save();
    void FlushOne();
    void PollRequest();

    std::string secret_;
    int minBatchSize_;
    int maxQueueSize_;
    double minInterval_;
    std::string cacheFile_;
    std::function<double()> now_;
    Statistics& statistics_;
    double nextFlushTime_ = -std::numeric_limits<double>::infinity();
    std::deque<platform::OrderedJson> actionQueue_;
    WWWRequestHandler requestHandler_;
    bool disposed_ = false;
};

}  // namespace analytics::Segmentio
