/*
 * Answers resolutions from a table keyed by the exact address, through the same Finish queue as
 * other resolvers, so results still appear only at a PollFrame. Resolve fixes the answer at the
 * time of the call; while held, it is parked until Release passes the parked answers on in request
 * order.
 */
#include "platform/StreamResolverFake.h"

namespace platform {

void StreamResolverFake::Script(const std::string& watchUrl, StreamManifest manifest) {
    script_[watchUrl] = Answer{std::move(manifest), {}};
}

void StreamResolverFake::ScriptFailure(const std::string& watchUrl, std::string error) {
    script_[watchUrl] = Answer{std::nullopt, std::move(error)};
}

void StreamResolverFake::Release() {
    held_ = false;
    for (auto& [operation, answer] : waiting_) Finish(operation, std::move(answer.manifest), std::move(answer.error));
    waiting_.clear();
}

StreamResolveOperationPtr StreamResolverFake::Resolve(const std::string& watchUrl) {
    requests_.push_back(watchUrl);
    auto operation = std::make_shared<StreamResolveOperation>(watchUrl);
    Answer answer{std::nullopt, kNotAvailable};
    // This check comes before the table, so an answer scripted for a refused address is not used.
    if (!IsWatchAddress(watchUrl)) {
        answer.error = "refused address: " + watchUrl;
    } else if (auto it = script_.find(watchUrl); it != script_.end()) {
        answer = it->second;
    }
    if (held_) {
        waiting_.emplace_back(operation, std::move(answer));
    } else {
        Finish(operation, std::move(answer.manifest), std::move(answer.error));
    }
    return operation;
}

}  // namespace platform
