/*
 * Carries messages from Process through the queue into batches, and takes the results back in
 * PollRequest. Only Process starts a send; Poll just collects an outcome, so a waiting queue does
 * not move until another message arrives. The cache file is rewritten whole after a message is
 * queued, a batch taken or a failed batch returned, which keeps it equal to the queue in memory.
 */
#include "analytics/SegmentioFlushHandler.h"

#include <utility>

#include "engine/Debug.h"
#include "platform/AtomicFile.h"
#include "platform/JsonText.h"

namespace analytics::Segmentio {

namespace {

// The sent form of a context: no address, "direct" first.
void MarkDirect(platform::OrderedJson& message) {
    auto it = message.find("context");
    if (it == message.end() || !it->is_object()) return;
    platform::OrderedJson context = platform::OrderedJson::object();
    if (!it->contains("direct")) context["direct"] = true;
    for (auto& [key, value] : it->items()) {
        if (key != "ip") context[key] = value;
    }
    *it = std::move(context);
}

}  // namespace

BatchingFlushHandler::BatchingFlushHandler(std::string secret, const Options& options, platform::HttpClient* http,
                                           std::string cacheFile, std::function<double()> now,
                                           Statistics& statistics)
    : secret_(std::move(secret)),
      minBatchSize_(options.MinBatchSize),
      maxQueueSize_(options.MaxQueueSize),
      minInterval_(options.MinSendBatchInterval),
      cacheFile_(std::move(cacheFile)),
      now_(std::move(now)),
      statistics_(statistics),
      requestHandler_(http, options.Host, options.DebugLogJson) {
    Load();
}

void BatchingFlushHandler::Load() {
    if (cacheFile_.empty()) return;
    const platform::FileRead read = platform::AtomicFile::Read(cacheFile_);
    std::string error;
    if (read.status == platform::FileRead::Status::Missing) {
        error = "no cache file";
    } else if (!read) {
        error = read.error;
    } else {
        auto document = platform::JsonText::ParseOrdered(read.bytes);
        // Moving the value out does not reset the holder, so the test of document below still
        // tells whether parsing worked.
        const platform::OrderedJson parsed = document ? std::move(*document) : platform::OrderedJson();
        if (!document) {
            // An empty array, which Save writes once the queue is drained, ends up in the same
            // branch as a file that is not an array.
            error = "the cache file is not JSON";
        } else if (!parsed.is_array() || parsed.empty()) {
            error = "the cache file holds no messages";
        } else {
            for (const auto& element : parsed) {
                if (!element.is_object()) {
                    error = "a cached message is not an object";
                    // Messages read before the bad element stay queued; those after it are not
                    // loaded.
                    break;
                }
                actionQueue_.push_back(element);
            }
        }
    }
    if (!error.empty()) engine::Debug::LogWarning("SEGMENTIO: Deserialize: " + error);
}

void BatchingFlushHandler::Save() {
    if (cacheFile_.empty()) return;
    platform::OrderedJson array = platform::OrderedJson::array();
    for (const auto& m : actionQueue_) array.push_back(m);
    // The replace handler swaps invalid UTF-8 for a replacement character; the default handler
    // would throw here and the enqueue would fail.
    const std::string text = array.dump(-1, ' ', false, platform::OrderedJson::error_handler_t::replace);
    const platform::FileResult result = platform::AtomicFile::Write(cacheFile_, text);
    if (!result) engine::Debug::LogWarning("SEGMENTIO: Save: " + result.error);
}

void BatchingFlushHandler::PollRequest() {
    std::optional<WWWRequestHandler::Outcome> outcome = requestHandler_.Poll();
    if (!outcome) return;
    const std::size_t n = outcome->messages.size();
    if (outcome->error) {
        engine::Debug::Log(*outcome->error);
        statistics_.Failed += static_cast<std::int32_t>(n);
        engine::Debug::Log("SEGMENTIO: Poll: Fail");
        // After Dispose the failure is still counted, but nothing returns to the queue and the
        // cache file is left alone.
        if (disposed_) return;
        // Walked backwards so that push_front restores the old order: batch [a, b] before queue
        // [c] gives [b, c], then [a, b, c]. The queue limit is not applied here, only to new
        // messages.
        for (auto it = outcome->messages.rbegin(); it != outcome->messages.rend(); ++it) {
            actionQueue_.push_front(std::move(*it));
        }
        Save();
    } else {
        engine::Debug::Log("Batch was succesfully sent");
        statistics_.Succeeded += static_cast<std::int32_t>(n);
    }
}

void BatchingFlushHandler::Poll() { PollRequest(); }

void BatchingFlushHandler::Process(platform::OrderedJson action) {
    if (disposed_) return;
    // Run first so that a failed batch is back in the queue before its size is taken for the limit
    // and the batch test.
    PollRequest();
    const std::size_t n = actionQueue_.size();
    // Accepted while the queue holds no more than the limit, so it reaches limit + 1 at most.
    if (n <= static_cast<std::size_t>(maxQueueSize_ < 0 ? 0 : maxQueueSize_)) actionQueue_.push_back(std::move(action));
    const double now = now_ ? now_() : 0.0;
    // n is the size before the push, hence the + 1: with a minimum of 5, the fifth message finds n
    // = 4 and may send. nextFlushTime_ starts at minus infinity, so the first send needs no wait;
    // after one at 10 s with an interval of 180, the clock must pass 190.
    if (static_cast<long long>(n) + 1 >= minBatchSize_ && now > nextFlushTime_ && requestHandler_.IsReady()) {
        FlushOne();
        nextFlushTime_ = now + minInterval_;
    } else {
        Save();
    }
}

void BatchingFlushHandler::FlushOne() {
    platform::OrderedJson taken = platform::OrderedJson::array();
    while (!actionQueue_.empty() && taken.size() < static_cast<std::size_t>(Constants::BatchIncrement)) {
        platform::OrderedJson m = std::move(actionQueue_.front());
        actionQueue_.pop_front();
        MarkDirect(m);
        taken.push_back(std::move(m));
    }
    // Written before the request starts, so a restart while it runs does not load the taken
    // messages a second time.
    Save();
    const std::size_t n = taken.size();
    if (!requestHandler_.MakeRequest(Model::Actions::Batch(secret_, std::move(taken)))) {
        // A batch that cannot go out at all is counted as failed, not requeued.
        statistics_.Failed += static_cast<std::int32_t>(n);
        engine::Debug::Log("SEGMENTIO: Poll: Fail");
    }
}

// The cache file is not rewritten, so messages saved there are loaded by the next handler that
// uses the same path.
void BatchingFlushHandler::Dispose() {
    disposed_ = true;
    actionQueue_.clear();
}

}  // namespace analytics::Segmentio
