#pragma once
// The stored fields of a device record, as both record files hold them: the
// binary record file (the platform's checked record format) and the JSON
// backup (one object, keys in field order). The service token is held here
// in its protected form only. An image is taken and turned into bytes on the
// main thread, so a save thread never sees the live record.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "binding/BindingDeviceIdentifier.h"
#include "binding/TokenVault.h"
#include "platform/JsonText.h"

namespace binding {

struct DeviceRecordImage {
    std::string slug;
    std::string shortCode;
    std::string longCode;
    std::string name;
    std::string model;
    std::string friendly_model;
    std::string owner;
    std::string auth_token;  // protected form (or, from an old file, clear text)
    std::string viewer_type;
    float lowBatteryThres = 0;
    VreListPtr vres;
    std::shared_ptr<content::FPRV2> brandedLobby;
    std::optional<std::int64_t> expiry;  // UTC microseconds since 1970; none: no expiry
    bool hasBeenBound = false;
    std::string ls_display_name;
    std::string owner_full_name;
    bool autojoinLS = true;

    static constexpr std::string_view kRecordTypeTag = "binding.BindingDeviceIdentifier";

    // The stored fields of `record`; the token protected by `vault`, or left
    // out when it cannot be protected.
    static DeviceRecordImage Of(const BindingDeviceIdentifier& record, TokenVault& vault);
    // A record with these fields and every memory field empty, false or none.
    std::shared_ptr<BindingDeviceIdentifier> ToRecord(TokenVault& vault) const;

    // The backup's text.
    platform::OrderedJson ToJson() const;
    // Keys missing from the object keep their defaults; a value of the wrong kind fails.
    static std::optional<DeviceRecordImage> FromJson(const platform::Json& json, std::string& error);

    template <class Archive>
    void serialize(Archive& a) {
        a(slug, shortCode, longCode, name, model, friendly_model, owner, auth_token, viewer_type, lowBatteryThres,
          vres, brandedLobby, expiry, hasBeenBound, ls_display_name, owner_full_name, autojoinLS);
    }
};

}  // namespace binding
