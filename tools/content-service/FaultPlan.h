#pragma once
// Scripted misbehaviour: the next answers of a call replaced by a status (or a
// stall), and per-device modes that make every call naming the device fail.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "content-service/Reply.h"

namespace contentservice {

using Json = nlohmann::ordered_json;

enum class DeviceMode {
    Normal,
    NotFound,       // 404 {"detail": "Not found."}
    Forbidden,      // 403 {"detail": "Not found."}
    ForbiddenHtml,  // 403 with an HTML page, as a proxy in front of the service sends it
    ServerError,    // 500 with the service's HTML error page
    Stall,          // the request is taken and never answered
};

std::optional<DeviceMode> ParseDeviceMode(std::string_view text);
std::string_view ToString(DeviceMode mode);

struct Fault {
    std::string route;          // a call name (ApiRoutes.h)
    std::string device;         // only calls for this device code; empty: any
    int count = 1;              // how many answers it replaces
    int status = 500;
    bool stall = false;         // take the request and never answer
    std::optional<std::string> body;  // empty: the usual body for `status`
    std::string contentType;    // with `body`; "application/json" when empty
    bool keepBody = false;      // answer as usual, only with `status` instead of the call's own

    static std::optional<Fault> FromJson(const Json& j, std::string& error);
    Json ToJson() const;
};

// The answer a device in `mode` gets (not for Normal and Stall).
Reply ModeReply(DeviceMode mode);

class FaultPlan {
public:
    void Add(Fault fault);
    // The first pending fault for this call and device, counted down; empty when none.
    std::optional<Fault> Take(std::string_view route, std::string_view device);
    void SetMode(const std::string& device, DeviceMode mode);
    DeviceMode Mode(const std::string& device) const;
    void Clear();
    Json ToJson() const;

private:
    std::vector<Fault> faults_;
    std::map<std::string, DeviceMode> modes_;
};

}  // namespace contentservice
