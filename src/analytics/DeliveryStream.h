#pragma once
// The cloud data-delivery stream as the heatmap upload sees it: a batch put
// of byte records to a named stream, answered once through a callback on any
// thread, with either an error (and the response, when one came) or a response.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace analytics {

struct PutRecordBatchResponse {
    std::int32_t FailedPutCount = 0;
    // One per record position; empty for a record that passed.
    std::vector<std::string> ErrorCodes;
};

struct PutRecordBatchOutcome {
    std::optional<std::string> error;
    std::optional<PutRecordBatchResponse> response;
};

class DeliveryStream {
public:
    using Callback = std::function<void(PutRecordBatchOutcome)>;
    virtual ~DeliveryStream() = default;
    virtual void PutRecordBatch(const std::string& streamName, std::vector<std::string> records,
                                Callback callback) = 0;
};

}  // namespace analytics
