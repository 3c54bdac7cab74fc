/*
 * Refuses messages with missing texts, turns the rest into JSON through Model::Actions and feeds
 * them to the flush handler, which owns queue, cache and sending. Checks run before Enqueue, so a
 * refused message changes neither the queue nor the counters. Poll has to keep being called for
 * finished requests to be noticed between messages.
 */
#include "analytics/SegmentioEventClient.h"

#include <stdexcept>
#include <utility>

namespace analytics::Segmentio {

Client::Client(const std::string& secret, const Options& options, Environment environment) {
    if (secret.empty()) throw std::invalid_argument("Please supply a valid secret to initialize.");
    std::string cacheFile;
    if (!environment.persistentDataPath.empty()) {
        // SEG_SAVE_PATH brings its own slash: "/data/app" gives "/data/app/seg_cache.idx".
        cacheFile = environment.persistentDataPath + BatchingFlushHandler::SEG_SAVE_PATH;
    }
    // The handler keeps a reference to statistics_, which therefore must stay declared before
    // flushHandler_ so that it is destroyed after it.
    flushHandler_ = std::make_unique<BatchingFlushHandler>(secret, options, environment.http, std::move(cacheFile),
                                                           std::move(environment.now), statistics_);
}

void Client::Enqueue(platform::OrderedJson action) {
    flushHandler_->Process(std::move(action));
    ++statistics_.Submitted;
}

void Client::Identify(const std::string& userId, const Model::Traits& traits,
                      const std::optional<Model::Context>& /*context*/) {
    if (userId.empty()) throw std::invalid_argument("Please supply a valid userId to Identify.");
    Enqueue(Model::Actions::Identify(userId, traits));
}

void Client::Track(const std::string& userId, const std::string& eventName, const Model::Properties& properties,
                   const std::optional<Model::Context>& context) {
    if (userId.empty()) throw std::invalid_argument("Please supply a valid userId to Track.");
    if (eventName.empty()) throw std::invalid_argument("Please supply a valid eventName to Track.");
    Enqueue(Model::Actions::Track(userId, eventName, properties, context));
}

void Client::Screen(const std::string& userId, const std::string& name, const Model::Properties& properties,
                    const std::optional<Model::Context>& context) {
    if (userId.empty()) throw std::invalid_argument("Please supply a valid userId to Screen.");
    if (name.empty()) throw std::invalid_argument("Please supply a valid name to Screen.");
    Enqueue(Model::Actions::Screen(userId, name, properties, context));
}

void Client::Poll() { flushHandler_->Poll(); }

void Client::Dispose() { flushHandler_->Dispose(); }

Analytics::Factory Client::MakeFactory(std::function<Environment()> environment) {
    return [environment = std::move(environment)](const std::string& secret,
                                                  const Options& options) -> std::shared_ptr<IClient> {
        // Read when a client is being made, not when the factory is installed, so the app may fill
        // in its environment later. A null result leaves the slot in Analytics empty, and the next
        // Initialize tries again.
        Environment env = environment ? environment() : Environment{};
        if (!env.http || options.Host.empty()) return nullptr;
        return std::make_shared<Client>(secret, options, std::move(env));
    };
}

}  // namespace analytics::Segmentio
