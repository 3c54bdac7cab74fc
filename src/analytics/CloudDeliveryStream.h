#pragma once
// The cloud delivery stream's batch put over its JSON API: one signed HTTPS
// POST (libcurl's request signing) per put, run on a worker of its own so the
// caller's wait for the answer stays the caller's. The key pair comes from
// configuration (the settings file or the environment) and is never logged.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/DeliveryStream.h"
#include "platform/WorkerThread.h"

namespace analytics {

class CloudDeliveryStream final : public DeliveryStream {
public:
    struct Config {
        // The stream service's address, "https://host[:port]".
        std::string endpoint;
        std::string region = "us-east-1";
        std::string accessKeyId;
        std::string secretAccessKey;
        long timeoutSeconds = 60;
    };

    explicit CloudDeliveryStream(Config config);
    // Aborts the puts in flight (their callbacks then report an error) and joins them.
    ~CloudDeliveryStream() override;
    CloudDeliveryStream(const CloudDeliveryStream&) = delete;
    CloudDeliveryStream& operator=(const CloudDeliveryStream&) = delete;

    void PutRecordBatch(const std::string& streamName, std::vector<std::string> records, Callback callback) override;

    // {"DeliveryStreamName":…,"Records":[{"Data":"<base64>"},…]}
    static std::string RequestBody(const std::string& streamName, const std::vector<std::string>& records);
    // The outcome of an answer: a status of 400 or more, a transport error or
    // an unreadable body is an error.
    static PutRecordBatchOutcome ReadAnswer(long status, const std::string& body, const std::string& transportError);
    static std::string Base64(std::string_view bytes);

private:
    struct Put {
        platform::WorkerThread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    Config config_;
    std::mutex lock_;
    std::vector<Put> puts_;
};

}  // namespace analytics
