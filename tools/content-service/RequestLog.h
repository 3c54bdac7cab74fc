#pragma once
// What clients sent, kept so tests can assert the exact method, target,
// headers and body of each call.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "content-service/RequestTarget.h"

namespace contentservice {

using Json = nlohmann::ordered_json;

struct RecordedRequest {
    std::string method;
    std::string path;   // as sent, not decoded
    std::string query;  // as sent after "?", not decoded; empty when none
    std::vector<std::pair<std::string, std::string>> headers;  // as sent
    std::string body;   // raw bytes
    std::string route;  // the call it was taken for; empty when none matched

    // First header of that name, compared without regard to case.
    std::optional<std::string> Header(std::string_view name) const;
    Params QueryParams() const;  // decoded; empty when broken
    Params FormParams() const;   // the body decoded as a form; empty when broken
    // Body as text (bytes that are not UTF-8 are replaced) and as base64, so any body survives JSON.
    Json ToJson() const;
};

class RequestLog {
public:
    static constexpr std::size_t kCapacity = 10000;  // the oldest go first in long demos

    void Add(RecordedRequest request);
    std::vector<RecordedRequest> All() const;
    void Clear();

private:
    std::deque<RecordedRequest> requests_;
};

}  // namespace contentservice
