/*
 * Holds two kinds of scripted failure: counted faults, kept in the order they were added, and
 * lasting modes per device. Fault::FromJson checks a fault before Add stores it, and Take uses it
 * up one answer at a time, while a mode stays until it is set to Normal or the plan is cleared.
 * The plan only says what should go wrong; carrying out a stall is left to the caller.
 */
#include "content-service/FaultPlan.h"

#include <array>
#include <utility>

#include "content-service/ApiRoutes.h"

namespace contentservice {

namespace {

// Serves both directions, so parsing and printing agree. A mode without a row here could not be
// parsed and would print as "normal".
constexpr std::array<std::pair<DeviceMode, std::string_view>, 6> kModeNames = {{
    {DeviceMode::Normal, "normal"},
    {DeviceMode::NotFound, "not_found"},
    {DeviceMode::Forbidden, "forbidden"},
    {DeviceMode::ForbiddenHtml, "forbidden_html"},
    {DeviceMode::ServerError, "server_error"},
    {DeviceMode::Stall, "stall"},
}};

}  // namespace

std::optional<DeviceMode> ParseDeviceMode(std::string_view text) {
    for (const auto& [mode, name] : kModeNames)
        if (name == text) return mode;
    return std::nullopt;
}

std::string_view ToString(DeviceMode mode) {
    for (const auto& [m, name] : kModeNames)
        if (m == mode) return name;
    return "normal";
}

Reply ModeReply(DeviceMode mode) {
    switch (mode) {
        case DeviceMode::NotFound: return DetailReply(404, "Not found.");
        case DeviceMode::Forbidden: return DetailReply(403, "Not found.");
        case DeviceMode::ForbiddenHtml: return ForbiddenPageReply();
        case DeviceMode::ServerError: return FailureReply(500);
        // Neither has a failure answer of its own, so callers must deal with both beforehand; the
        // 500 below only gives the function a result.
        case DeviceMode::Normal:
        case DeviceMode::Stall: break;
    }
    return FailureReply(500);
}

std::optional<Fault> Fault::FromJson(const Json& j, std::string& error) {
    if (!j.is_object()) {
        error = "a fault is a JSON object";
        return std::nullopt;
    }
    Fault f;
    // A missing route and a value of the wrong type both throw a Json::exception, so one handler
    // covers them. Other absent keys keep the defaults of Fault.
    try {
        f.route = j.at("route").get<std::string>();
        if (j.contains("device")) f.device = j["device"].get<std::string>();
        if (j.contains("count")) f.count = j["count"].get<int>();
        if (j.contains("status")) f.status = j["status"].get<int>();
        if (j.contains("stall")) f.stall = j["stall"].get<bool>();
        // Null is accepted because ToJson writes null for an absent body, so a listed fault can be
        // read back.
        if (j.contains("body") && !j["body"].is_null()) f.body = j["body"].get<std::string>();
        if (j.contains("content_type")) f.contentType = j["content_type"].get<std::string>();
        if (j.contains("keep_body")) f.keepBody = j["keep_body"].get<bool>();
    } catch (const Json::exception& e) {
        error = std::string("bad fault: ") + e.what();
        return std::nullopt;
    }
    // Refused here because a misspelt route would match no call and the fault would stay pending
    // unnoticed.
    if (!IsRouteName(f.route)) {
        error = "unknown route \"" + f.route + "\"";
        return std::nullopt;
    }
    // A stalled request sends no status, so the range is not checked for it: stall with status 0
    // passes, but a count of 0 fails either way.
    if (f.count < 1 || (!f.stall && (f.status < 100 || f.status > 599))) {
        error = "count must be at least 1 and status within 100..599";
        return std::nullopt;
    }
    return f;
}

Json Fault::ToJson() const {
    Json j;
    j["route"] = route;
    j["device"] = device;
    j["count"] = count;
    j["status"] = status;
    j["stall"] = stall;
    j["body"] = body ? Json(*body) : Json(nullptr);
    j["content_type"] = contentType;
    j["keep_body"] = keepBody;
    return j;
}

void FaultPlan::Add(Fault fault) { faults_.push_back(std::move(fault)); }

std::optional<Fault> FaultPlan::Take(std::string_view route, std::string_view device) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        // The earliest match wins, so a fault for any device is used before a later one that names
        // this device.
        if (it->route != route || (!it->device.empty() && it->device != device)) continue;
        // Copied before the count drops, since erasing destroys the entry. With count 2, the first
        // call returns a copy and leaves 1, and the second returns a copy and removes the fault.
        Fault taken = *it;
        if (--it->count <= 0) faults_.erase(it);
        return taken;
    }
    return std::nullopt;
}

void FaultPlan::SetMode(const std::string& device, DeviceMode mode) {
    // Normal is stored as no entry, so the listing shows only devices set to fail.
    if (mode == DeviceMode::Normal)
        modes_.erase(device);
    else
        modes_[device] = mode;
}

DeviceMode FaultPlan::Mode(const std::string& device) const {
    const auto it = modes_.find(device);
    return it == modes_.end() ? DeviceMode::Normal : it->second;
}

void FaultPlan::Clear() {
    faults_.clear();
    modes_.clear();
}

Json FaultPlan::ToJson() const {
    Json list = Json::array();
    for (const auto& f : faults_) list.push_back(f.ToJson());
    Json modes = Json::object();
    for (const auto& [device, mode] : modes_) modes[device] = ToString(mode);
    return Json{{"faults", std::move(list)}, {"modes", std::move(modes)}};
}

}  // namespace contentservice
