/*
 * Keeps the devices in a map keyed by device code and hands out references and pointers into it.
 * Map entries do not move, so these stay valid while other devices come and go, but not after Drop
 * of that device or Clear. Looking up by slug, token or pairing code scans the map in code order.
 */
#include "content-service/DeviceRegistry.h"

#include <array>
#include <cstdint>

#include "platform/SecureRandom.h"

namespace contentservice {

namespace {
constexpr std::string_view kSlugAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kHex = "0123456789abcdef";
// No 0/O or 1/I: people read these off a headset screen.
constexpr std::string_view kShortCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
}  // namespace

// The alphabet must hold 1 to 256 characters: an empty one divides by zero, and a longer one makes
// the limit 0, so no byte would be accepted and the loop would not end.
std::string DeviceRegistry::RandomText(std::string_view alphabet, std::size_t length) {
    // Bytes past the last whole multiple of the alphabet are drawn again, so
    // every character is equally likely.
    const std::size_t limit = 256 - 256 % alphabet.size();
    std::string out;
    std::array<std::uint8_t, 64> bytes{};
    while (out.size() < length) {
        platform::SecureRandom::FillFromSystem(bytes);
        // For the 62 slug characters the limit is 248, so bytes 248 to 255 are dropped. The 16 hex
        // digits and 32 pairing characters divide 256 evenly, so there every byte counts.
        for (std::uint8_t b : bytes) {
            if (b < limit && out.size() < length) out += alphabet[b % alphabet.size()];
        }
    }
    return out;
}

Device& DeviceRegistry::Register(const std::string& code, const std::string& name, const std::string& model,
                                 const std::string& viewerType, const std::string& appBuildVersion) {
    // Leaves an existing entry as it is, so registering again also keeps the owner, pairing code
    // and experience list.
    auto [it, added] = devices_.try_emplace(code);
    Device& d = it->second;
    if (added) {
        d.code = code;
        // The new device is already in the map, so it must be left out of the comparison, or its
        // slug would match itself forever.
        auto taken = [this, &d](const std::string& slug) {
            for (const auto& [other, od] : devices_)
                if (&od != &d && od.slug == slug) return true;
            return false;
        };
        do d.slug = RandomText(kSlugAlphabet, 10);
        while (taken(d.slug));
        // 40 hex digits are 160 random bits, so no search for a duplicate is made.
        d.authToken = RandomText(kHex, 40);
    }
    d.name = name;
    d.model = model;
    d.viewerType = viewerType;
    d.appBuildVersion = appBuildVersion;
    return d;
}

Device* DeviceRegistry::Find(const std::string& code) {
    const auto it = devices_.find(code);
    return it == devices_.end() ? nullptr : &it->second;
}

Device* DeviceRegistry::FindBySlug(const std::string& slug) {
    for (auto& [code, d] : devices_)
        if (d.slug == slug) return &d;
    return nullptr;
}

Device* DeviceRegistry::FindByToken(const std::string& token) {
    if (token.empty()) return nullptr;
    for (auto& [code, d] : devices_)
        if (d.authToken == token) return &d;
    return nullptr;
}

Device* DeviceRegistry::FindByShortCode(const std::string& shortCode, std::int64_t nowMillis) {
    // The expiry moment itself is too late: a code issued at 1000 for 60 seconds expires at 61000,
    // is found at 60999 and not at 61000.
    for (auto& [code, d] : devices_)
        if (d.shortCode && *d.shortCode == shortCode && d.expiryMillis && nowMillis < *d.expiryMillis) return &d;
    return nullptr;
}

bool DeviceRegistry::Drop(const std::string& code) { return devices_.erase(code) > 0; }

void DeviceRegistry::Clear() { devices_.clear(); }

std::vector<const Device*> DeviceRegistry::All() const {
    std::vector<const Device*> out;
    for (const auto& [code, d] : devices_) out.push_back(&d);
    return out;
}

void DeviceRegistry::IssuePairingCode(Device& device, std::int64_t nowMillis, int seconds) {
    std::string code;
    // Only unexpired codes count as taken, so an old code may come round again. The device's own
    // live code counts too, so its replacement differs from it.
    do code = RandomText(kShortCodeAlphabet, 6);
    while (FindByShortCode(code, nowMillis) != nullptr);
    device.shortCode = code;
    // Widened before multiplying, as an int would overflow above 2147483 seconds.
    device.expiryMillis = nowMillis + static_cast<std::int64_t>(seconds) * 1000;
}

}  // namespace contentservice
