/*
 * Sends batches of records to a Firehose delivery stream, each batch on its own worker thread.
 * PutRecordBatch builds the JSON body on the caller's thread, then the worker signs and posts it
 * with libcurl, turns the answer into an outcome and hands that to the callback, still on the
 * worker. An outcome holds either an error text or a response with one code per result. The list
 * of running puts is guarded by lock_; finished ones are cleared out by the next put, and the
 * destructor stops and joins the rest.
 */
#include "analytics/CloudDeliveryStream.h"

#include <curl/curl.h>

#include <algorithm>
#include <utility>

#include "analytics/TextFormat.h"
#include "platform/JsonText.h"

namespace analytics {

namespace {

// A PutRecordBatch answer lists one short result per record.
constexpr std::size_t kMaxAnswerBytes = 1u << 20;

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto& answer = *static_cast<std::string*>(user);
    const size_t n = size * count;
    // Compares with the room left instead of adding, so nothing can overflow; the inner min keeps
    // the subtraction from wrapping below zero. With 1048570 bytes held, a piece of 6 still fits
    // and one of 7 is refused.
    if (n > kMaxAnswerBytes - std::min(answer.size(), kMaxAnswerBytes)) return 0;  // fails the put
    answer.append(data, n);
    return n;
}

struct Abort {
    std::stop_token stop;
};

// A non-zero return makes curl abandon the transfer. Curl calls this regularly even while no data
// moves, so a stop request does not have to wait for the timeout.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Abort*>(user)->stop.stop_requested() ? 1 : 0;
}

PutRecordBatchOutcome Send(const CloudDeliveryStream::Config& config, const std::string& body, std::stop_token stop) {
    CURL* curl = curl_easy_init();
    if (!curl) return {std::string("the HTTP client could not start"), std::nullopt};
    std::string answer;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/x-amz-json-1.1");
    headers = curl_slist_append(headers, "X-Amz-Target: Firehose_20150804.PutRecordBatch");
    // Curl's SigV4 setting takes provider, provider, region and service, and the last two become
    // part of the signature's scope.
    const std::string provider = "aws:amz:" + config.region + ":firehose";
    Abort abort{std::move(stop)};
    curl_easy_setopt(curl, CURLOPT_URL, (config.endpoint + "/").c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // Curl keeps only this pointer and does not copy the data, so body must stay unchanged until
    // curl_easy_perform returns. The size is passed separately.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_AWS_SIGV4, provider.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, config.accessKeyId.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, config.secretAccessKey.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    // This stops an answer whose declared length is too large; Collect also catches one that
    // declares none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxAnswerBytes));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, config.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    // Curl leaves the progress callback uncalled unless this is switched off, and stopping would
    // then have no effect on a running transfer.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    std::string transport;
    // The buffer starts zeroed, so an empty one means curl wrote no detail and the generic text
    // for the code is used. Either way a failed transfer gives a non-empty text, which ReadAnswer
    // relies on.
    if (code != CURLE_OK) transport = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
    return CloudDeliveryStream::ReadAnswer(status, answer, transport);
}

}  // namespace

CloudDeliveryStream::CloudDeliveryStream(Config config) : config_(std::move(config)) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

CloudDeliveryStream::~CloudDeliveryStream() {
    std::lock_guard lock(lock_);
    // All workers are told to stop before the first join, so their endings overlap instead of
    // adding up. lock_ is held throughout, so a callback still running must not call
    // PutRecordBatch.
    for (Put& p : puts_) p.thread.RequestStop();
    for (Put& p : puts_) p.thread.Join();
}

// Packs three bytes into 24 bits and emits four 6-bit letters, padding a short tail: "Man" gives
// "TWFu", "Ma" gives "TWE=" and "M" gives "TQ==". The unsigned casts keep bytes above 127 from
// sign-extending into their neighbours.
std::string CloudDeliveryStream::Base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const auto n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(kAlphabet[(n >> 6) & 63]);
        out.push_back(kAlphabet[n & 63]);
    }
    if (i + 1 == bytes.size()) {
        const auto n = static_cast<unsigned char>(bytes[i]) << 16;
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const auto n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(kAlphabet[(n >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::string CloudDeliveryStream::RequestBody(const std::string& streamName, const std::vector<std::string>& records) {
    std::string out = "{\"DeliveryStreamName\":";
    TextFormat::AppendJsonString(out, streamName);
    out += ",\"Records\":[";
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i > 0) out.push_back(',');
        out += "{\"Data\":\"";
        // Base64 output has no character that JSON must escape, so it goes in directly, unlike the
        // stream name.
        out += Base64(records[i]);
        out += "\"}";
    }
    out += "]}";
    return out;
}

PutRecordBatchOutcome CloudDeliveryStream::ReadAnswer(long status, const std::string& body,
                                                      const std::string& transportError) {
    // A transport error wins over everything else, because status and body may then be missing or
    // partial.
    if (!transportError.empty()) return {transportError, std::nullopt};
    const auto json = platform::JsonText::Parse(body, platform::JsonDuplicateKeys::KeepLast);
    if (status >= 400 || status < 200) {
        std::string message = std::to_string(status);
        if (json && json->is_object()) {
            // The first key with a non-empty string is used: status 400 with
            // {"message":"","__type":"X"} gives "400 X". With none of them, the bare status is the
            // message.
            for (const char* key : {"message", "Message", "__type"}) {
                const auto it = json->find(key);
                if (it == json->end() || !it->is_string()) continue;
                const std::string text = it->get<std::string>();
                if (!text.empty()) {
                    message.push_back(' ');
                    message.append(text);
                    break;
                }
            }
        }
        return {message, std::nullopt};
    }
    if (!json || !json->is_object()) return {std::string("the stream's answer is not readable"), std::nullopt};
    PutRecordBatchResponse response;
    const auto failed = json->find("FailedPutCount");
    if (failed != json->end() && failed->is_number_integer()) {
        response.FailedPutCount = static_cast<std::int32_t>(failed->get<std::int64_t>());
    }
    const auto results = json->find("RequestResponses");
    if (results != json->end() && results->is_array()) {
        for (const auto& r : *results) {
            // An empty code means no error was reported for that record. One code is pushed per
            // result, even an unreadable one, so positions stay in step with the answer's list.
            std::string code;
            if (r.is_object()) {
                const auto c = r.find("ErrorCode");
                if (c != r.end() && c->is_string()) code = c->get<std::string>();
            } else {
                code = "UnreadableResult";
            }
            response.ErrorCodes.push_back(std::move(code));
        }
    }
    return {std::nullopt, std::move(response)};
}

void CloudDeliveryStream::PutRecordBatch(const std::string& streamName, std::vector<std::string> records,
                                         Callback callback) {
    std::string body = RequestBody(streamName, records);
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(lock_);
    // The done flag is the worker's last step, so joining here hardly waits, although lock_ is
    // held.
    std::erase_if(puts_, [](Put& p) {
        if (!p.done->load()) return false;
        p.thread.Join();
        return true;
    });
    puts_.push_back({platform::WorkerThread("heatmap_put",
                                            [config = config_, body = std::move(body), callback = std::move(callback),
                                             done](std::stop_token stop) {
                                                PutRecordBatchOutcome outcome = Send(config, body, stop);
                                                if (callback) callback(std::move(outcome));
                                                done->store(true);
                                            }),
                     done});
}

}  // namespace analytics
