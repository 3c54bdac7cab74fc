#pragma once
// The devices the service knows, by device code: what registration sent, the
// slug and token the service gave, the pairing code, the owner it is bound to,
// its experience list and the extra document keys an admin laid over it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace contentservice {

using Json = nlohmann::ordered_json;

struct Device {
    std::string code;
    std::string slug;
    std::string name;
    std::string model;
    std::string viewerType;
    std::string appBuildVersion;
    std::string authToken;
    bool bound = false;                // the device-state call answers 200 only when bound
    std::optional<std::string> owner;  // sent as null when nobody owns the device
    std::string ownerFullName;
    std::optional<std::string> shortCode;
    std::optional<std::int64_t> expiryMillis;  // of the pairing code, UTC
    std::vector<std::string> vres;     // experience slugs, in order
    // The live session it joined (join-livestream) as its documents name it, until the session ends.
    Json liveSession = nullptr;
    Json fields = Json::object();      // keys laid over the device document as given
    std::vector<std::string> omitted;  // keys left out of the device document
};

class DeviceRegistry {
public:

    // A known code keeps its slug and token; the sent fields are updated.
    Device& Register(const std::string& code, const std::string& name, const std::string& model,
                     const std::string& viewerType, const std::string& appBuildVersion);
    Device* Find(const std::string& code);
    Device* FindBySlug(const std::string& slug);
    Device* FindByToken(const std::string& token);
    // The device showing this pairing code, while it has not expired.
    Device* FindByShortCode(const std::string& shortCode, std::int64_t nowMillis);
    bool Drop(const std::string& code);
    void Clear();
    std::vector<const Device*> All() const;

    // A fresh pairing code for the device, valid `seconds` from now.
    void IssuePairingCode(Device& device, std::int64_t nowMillis, int seconds);

private:
    // From the system's random source: tokens and codes must not be guessable.
    static std::string RandomText(std::string_view alphabet, std::size_t length);

    std::map<std::string, Device> devices_;
};

}  // namespace contentservice
