#pragma once
// The calls a viewer makes, by name, and their answers. Every path is matched
// exactly as the viewer builds it (trailing "/" included); only the device path
// also answers without its "/", which is how the live-session call is sent.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "content-service/Catalogue.h"
#include "content-service/DeviceRegistry.h"
#include "content-service/Reply.h"
#include "content-service/RequestLog.h"
#include "content-service/RequestTarget.h"
#include "engine/Clock.h"

namespace contentservice {

// Call names, as admin faults and recorded requests name them.
namespace route {
inline constexpr std::string_view kDeviceState = "device_state";      // GET  /api/v3/devices/{code}/?device_code={code}&mode=ziview
inline constexpr std::string_view kLiveSession = "live_session";      // GET  /api/v3/devices/{code}?device_code={code}&mode=livestream_info
inline constexpr std::string_view kRegisterDevice = "register_device";  // POST /api/v3/devices/register-device/ (form)
inline constexpr std::string_view kBindingCode = "binding_code";      // POST /api/v3/devices/{slug}/binding/?device_code={code}
inline constexpr std::string_view kAppVersion = "app_version";        // POST /api/v3/devices/{code}/?device_code={code} (form)
inline constexpr std::string_view kUnbind = "unbind";                 // GET  /api/v3/devices/unbind/{code}/ (token)
inline constexpr std::string_view kShowcase = "showcase";             // GET  /api/v3/devices/showcase-vres/?device_code={code}
inline constexpr std::string_view kVre = "vre";                       // GET  /api/v3/vres/{slug}/ (token)
inline constexpr std::string_view kFpr = "fpr";                       // GET  /api/v3/fprs/{slug}/ (token, or ?mode=ziview)
inline constexpr std::string_view kFprDetails = "fpr_details";        // GET  /api/fprs/{slug}/?mode=ziview
inline constexpr std::string_view kViewVre = "view_vre";              // POST /api/v3/devices/{slug}/view-vre/?device_code={code}&mode=ziview (form)
inline constexpr std::string_view kJoinLivestream = "join_livestream";  // POST /api/v3/devices/{slug}/join-livestream/?device_code={code} (form)
inline constexpr std::string_view kUtcNow = "utc_now";                // GET  /utc/now
inline constexpr std::string_view kFiles = "files";                   // GET  /files/...
inline constexpr std::string_view kFprFact = "fpr_fact";              // POST /api/v3/fpr-fact/?device_code={code} (form or JSON array)
}  // namespace route

bool IsRouteName(std::string_view name);

struct ApiCall {
    const RecordedRequest& sent;
    const RequestTarget& target;
    Params query;  // decoded
};

// A live session a device can join by its code.
struct JoinableSession {
    std::string roomId;
    double host = 0;  // the host's player number
};

struct RouteMatch {
    std::string route;
    std::string device;  // the device code the call is for, when it names one
    std::string arg;     // the code or slug from the path
};

class ApiRoutes {
public:
    ApiRoutes(DeviceRegistry& devices, Catalogue& catalogue, const engine::Clock& clock, int pairingSeconds);

    std::optional<RouteMatch> Match(const ApiCall& call);
    Reply Answer(const RouteMatch& match, const ApiCall& call, std::string_view base);
    // Sessions by code; a later one replaces the earlier.
    void SetLiveSession(const std::string& code, JoinableSession session) { sessions_[code] = std::move(session); }
    void ClearLiveSessions() { sessions_.clear(); }
    // Forgets the session, and the devices that joined it are in it no more; false when unknown.
    bool EndLiveSession(const std::string& code);

private:
    Reply DeviceState(const RouteMatch& m, const ApiCall& call, std::string_view base);
    Reply LiveSession(const RouteMatch& m, const ApiCall& call, std::string_view base);
    Reply RegisterDevice(const ApiCall& call, std::string_view base);
    Reply BindingCode(const RouteMatch& m, const ApiCall& call);
    Reply AppVersion(const RouteMatch& m, const ApiCall& call, std::string_view base);
    Reply Unbind(const RouteMatch& m, const ApiCall& call);
    Reply Showcase(const ApiCall& call, std::string_view base);
    Reply Experience(const RouteMatch& m, const ApiCall& call, std::string_view base);
    Reply Render(const RouteMatch& m, const ApiCall& call, std::string_view base, bool needsToken);
    Reply ViewVre(const RouteMatch& m, const ApiCall& call, std::string_view base);
    Reply JoinLivestream(const RouteMatch& m, const ApiCall& call);
    // The device of a call that names it by slug in the path and by code in the query.
    Device* DeviceBySlugAndCode(const RouteMatch& m, const ApiCall& call);
    Reply UtcNow();
    Reply File(const ApiCall& call);
    Reply FprFact(const ApiCall& call);

    // The device whose token the call carries; otherwise the 401 answer to give.
    Device* Authenticate(const ApiCall& call, Reply& refusal);
    // The device of the path's code when the query's device_code names the same one.
    Device* DeviceOfCall(const RouteMatch& m, const ApiCall& call);

    DeviceRegistry& devices_;
    Catalogue& catalogue_;
    const engine::Clock& clock_;
    int pairingSeconds_;
    std::map<std::string, JoinableSession> sessions_;
};

}  // namespace contentservice
