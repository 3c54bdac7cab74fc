#pragma once
// What the save loop writes as version N of each file, and how a file read
// back tells its version: every field says N, so a file mixing two saves or
// cut short cannot pass for either.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "binding/BindingDeviceIdentifier.h"
#include "content/VRE.h"

namespace hardening {

inline std::string VersionText(std::int64_t n) { return "v" + std::to_string(n); }

// Sizes change with N, so consecutive saves differ in length too.
inline std::shared_ptr<binding::BindingDeviceIdentifier> RecordOfVersion(std::int64_t n) {
    auto r = std::make_shared<binding::BindingDeviceIdentifier>();
    r->slug = VersionText(n);
    r->longCode = "0123456789abcdef0123456789abcdef";
    r->name = std::string(static_cast<std::size_t>(n % 40) * 50, 'n') + VersionText(n);
    r->auth_token = "token-" + VersionText(n);
    r->hasBeenBound = true;
    for (std::int64_t i = 0; i < n % 5; ++i) {
        auto vre = std::make_shared<content::VRE>();
        vre->slug = VersionText(n) + "-" + std::to_string(i);
        vre->description = std::string(static_cast<std::size_t>(n % 7) * 300, 'd');
        r->vres->push_back(vre);
    }
    return r;
}

// The version a loaded record holds; none when its fields disagree.
inline std::optional<std::int64_t> VersionOfRecord(const binding::BindingDeviceIdentifier& r) {
    if (r.slug.size() < 2 || r.slug[0] != 'v') return std::nullopt;
    const std::int64_t n = std::stoll(r.slug.substr(1));
    const auto expected = RecordOfVersion(n);
    if (r.name != expected->name || r.auth_token != expected->auth_token || r.longCode != expected->longCode ||
        r.vres->size() != expected->vres->size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < r.vres->size(); ++i) {
        if ((*r.vres)[i]->slug != (*expected->vres)[i]->slug ||
            (*r.vres)[i]->description != (*expected->vres)[i]->description) {
            return std::nullopt;
        }
    }
    return n;
}

// The cache entry version N queues.
inline std::string CacheEntryOfVersion(std::int64_t n) { return "render-" + VersionText(n) + "_L_F.jpg"; }

}  // namespace hardening
