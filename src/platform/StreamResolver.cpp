/*
 * Holds what the resolvers share: choosing a stream from a manifest, checking an address, and
 * handing results from other threads to the frame loop. Finish queues a result under the mutex,
 * and a later PollFrame writes it into its operation, so an operation changes only inside
 * PollFrame.
 */
#include "platform/StreamResolver.h"

#include <algorithm>
#include <cctype>

namespace platform {

std::optional<StreamFormat> StreamManifest::BestMuxedMp4() const {
    const StreamFormat* best = nullptr;
    for (const auto& s : streams) {
        if (!s.hasVideo || !s.hasAudio || s.container != "mp4" || !StreamResolver::IsWatchAddress(s.url)) continue;
        // Strict comparisons keep the first of equals: after 720 at 1500 kbit/s, another 720 at
        // 1500 is passed over, but 720 at 2000 replaces it.
        if (best == nullptr || s.height > best->height || (s.height == best->height && s.bitrate > best->bitrate))
            best = &s;
    }
    if (best == nullptr) return std::nullopt;
    return *best;
}

bool StreamResolver::IsWatchAddress(const std::string& address) {
    auto startsWith = [&](std::string_view prefix) {
        if (address.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            // Only the address is lowered, so a prefix must be given in lower case.
            if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i]) return false;
        }
        return true;
    };
    std::size_t rest = 0;
    if (startsWith("https://")) {
        rest = 8;
    } else if (startsWith("http://")) {
        rest = 7;
    } else {
        return false;
    }
    if (rest >= address.size() || address[rest] == '/' || address[rest] == '?' || address[rest] == '#') return false;
    return std::none_of(address.begin(), address.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

void StreamResolver::PollFrame() {
    std::vector<Finished> done;
    {
        std::lock_guard lock(mutex_);
        // Swapping keeps the lock short and empties the queue, so a result is delivered once.
        done.swap(finished_);
    }
    for (auto& f : done) {
        f.operation->manifest_ = std::move(f.manifest);
        f.operation->error_ = std::move(f.error);
        f.operation->done_ = true;
    }
}

void StreamResolver::Finish(const StreamResolveOperationPtr& operation, std::optional<StreamManifest> manifest,
                            std::string error) {
    std::lock_guard lock(mutex_);
    finished_.push_back(Finished{operation, std::move(manifest), std::move(error)});
}

}  // namespace platform
