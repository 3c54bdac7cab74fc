/*
 * Keeps the factory and the one client it made in a function-local static, built on first use, so
 * static initialisers elsewhere can call in at any time.
 */
#include "analytics/SegmentioClient.h"

#include <stdexcept>

namespace analytics::Segmentio {

namespace {

struct Slot {
    Analytics::Factory factory;
    std::shared_ptr<IClient> client;
};

Slot& TheSlot() {
    static Slot slot;
    return slot;
}

}  // namespace

std::string& Defaults::Host() {
    static std::string host;
    return host;
}

void Analytics::Initialize(const std::string& secret, const Options& options) {
    Slot& slot = TheSlot();
    // Tested before the key: a repeat call keeps the first client and its options, even when the
    // new secret is empty.
    if (slot.client) return;
    if (secret.empty()) throw std::invalid_argument("Please supply a valid secret to initialize.");
    if (slot.factory) slot.client = slot.factory(secret, options);
}

std::shared_ptr<IClient> Analytics::Client() { return TheSlot().client; }

void Analytics::SetClientFactory(Factory factory) { TheSlot().factory = std::move(factory); }

void Analytics::Dispose() { TheSlot().client.reset(); }

}  // namespace analytics::Segmentio
