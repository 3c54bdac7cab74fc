#pragma once
// The admin interface under /admin/, JSON in and out, over the service's own
// operations (ContentService.h):
//   GET    /admin/devices                     every device
//   GET    /admin/devices/{code}              one device, token and pairing code included
//   POST   /admin/devices/{code}/bind         {"owner"?, "owner_full_name"?, "vres"?}
//   POST   /admin/bind                        {"short_code", "owner"?, "owner_full_name"?, "vres"?}
//   POST   /admin/devices/{code}/unbind       owner cleared, the device still answers
//   POST   /admin/devices/{code}/drop         device forgotten, its calls answer 404
//   POST   /admin/devices/{code}/vres         {"vres": [slug, ...]}
//   POST   /admin/devices/{code}/fields       {"set"?: {key: value}, "omit"?: [key], "reset"?: [key]}
//   POST   /admin/devices/{code}/mode         {"mode": "normal" | "not_found" | "forbidden" |
//                                              "forbidden_html" | "server_error" | "stall"}
//   GET    /admin/faults, POST /admin/faults  {"route", "count"?, "status"?, "stall"?, "body"?,
//                                              "content_type"?, "keep_body"?, "device"?} or a list of them
//   GET    /admin/requests, DELETE /admin/requests
//   GET    /admin/vres, PUT /admin/vres/{slug} (the document), DELETE /admin/vres/{slug}
//   GET    /admin/showcase, POST /admin/showcase {"vres": [slug, ...]}
//   POST   /admin/live-sessions              {"session_code", "session_room_id", "host"?}
//   DELETE /admin/live-sessions/{code}       the session ends: no more joins, its devices leave it
//   POST   /admin/generate                    {"face_size"?} (default: the service's --face-size)
//   POST   /admin/reset                       devices, faults, modes and requests forgotten
// Only this machine's tools are answered: the Host must be 127.0.0.1,
// localhost or [::1] (with the service's port, if any), an Origin must be one
// of those, and every call but GET sends Content-Type application/json.
#include <optional>

#include "content-service/Reply.h"
#include "content-service/RequestLog.h"
#include "content-service/RequestTarget.h"

namespace contentservice {

class ContentService;

class AdminRoutes {
public:
    explicit AdminRoutes(ContentService& service) : service_(service) {}
    Reply Handle(const RecordedRequest& sent, const RequestTarget& target);
    // Why a request may not use the admin interface, when it may not.
    static std::optional<Reply> Refusal(const RecordedRequest& sent, int port);

private:
    Reply Device(const std::string& method, const std::string& code, const std::string& action, const Json& body);
    Reply Bind(const std::string& code, const Json& body);

    ContentService& service_;
};

}  // namespace contentservice
