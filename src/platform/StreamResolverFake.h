#pragma once
// The stream resolver's test double: answers scripted per watch address, in
// the next frame (or, while held, once released). Unscripted addresses answer
// "not available"; addresses that are not http or https are refused.
#include <map>
#include <string>
#include <vector>

#include "platform/StreamResolver.h"

namespace platform {

class StreamResolverFake final : public StreamResolver {
public:
    void Script(const std::string& watchUrl, StreamManifest manifest);
    void ScriptFailure(const std::string& watchUrl, std::string error);
    // While held, answers wait; Release lets them go at the next PollFrame.
    void Hold() { held_ = true; }
    void Release();

    StreamResolveOperationPtr Resolve(const std::string& watchUrl) override;
    // Every address asked for, in order.
    const std::vector<std::string>& requests() const { return requests_; }

private:
    struct Answer {
        std::optional<StreamManifest> manifest;
        std::string error;
    };
    std::map<std::string, Answer> script_;
    std::vector<std::string> requests_;
    std::vector<std::pair<StreamResolveOperationPtr, Answer>> waiting_;
    bool held_ = false;
};

}  // namespace platform
