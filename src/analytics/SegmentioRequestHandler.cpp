#include "analytics/SegmentioRequestHandler.h"

#include <utility>

#include "analytics/SecretLogId.h"
#include "engine/Debug.h"
#include "platform/HttpClient.h"
#include "platform/HttpRequest.h"

namespace analytics::Segmentio {

namespace {
constexpr double kStallSeconds = 30.0;
constexpr double kRequestSeconds = 60.0;
// Only the outcome is read; the answer is a short acknowledgement.
constexpr std::uint64_t kMaxAnswerBytes = 64u << 10;
}  // namespace

namespace {

std::string Dump(const platform::OrderedJson& value) {
    return value.dump(-1, ' ', false, platform::OrderedJson::error_handler_t::replace);
}

}  // namespace

WWWRequestHandler::WWWRequestHandler(platform::HttpClient* http, std::string host, bool debugLogJson)
    : http_(http), host_(std::move(host)), debugLogJson_(debugLogJson) {}

WWWRequestHandler::~WWWRequestHandler() {
    if (www_) www_->Dispose();
}

bool WWWRequestHandler::MakeRequest(const platform::OrderedJson& batch) {
    if (!http_ || host_.empty()) return false;
    std::string body = Dump(batch);
    if (debugLogJson_) {
        platform::OrderedJson shown = batch;
        shown.erase("secret");  // the write key stays out of the log
        // and so does the device code each message carries as its user id
        if (auto messages = shown.find("batch"); messages != shown.end() && messages->is_array()) {
            for (auto& message : *messages) {
                auto id = message.is_object() ? message.find("userId") : message.end();
                if (id != message.end() && id->is_string()) *id = SecretLogId(id->get<std::string>());
            }
        }
        engine::Debug::Log(Dump(shown));
    }
    auto request = platform::HttpRequest::PostRaw(host_ + "/v1/import", std::move(body), "application/json");
    // One batch is in flight at a time: a hung import would hold back every later one.
    request->SetLimits({kStallSeconds, kRequestSeconds, kMaxAnswerBytes});
    http_->Send(request);
    www_ = std::move(request);
    currentBatch_ = batch.contains("batch") ? batch["batch"] : platform::OrderedJson::array();
    return true;
}

std::optional<WWWRequestHandler::Outcome> WWWRequestHandler::Poll() {
    if (!www_ || !www_->isDone()) return std::nullopt;
    Outcome outcome{std::move(currentBatch_), www_->error()};
    www_->Dispose();
    www_.reset();
    currentBatch_ = platform::OrderedJson();
    return outcome;
}

}  // namespace analytics::Segmentio
