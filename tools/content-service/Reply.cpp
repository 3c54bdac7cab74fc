/*
 * Builds replies from a status, a body and a content type, with the header list left empty. JSON
 * answers go through JsonReply, while the 500 page and the blocked-request 403 are fixed HTML.
 */
#include "content-service/Reply.h"

#include <nlohmann/json.hpp>

namespace contentservice {

namespace {

constexpr std::string_view kForbiddenPage =
    "<!DOCTYPE html>\n<html>\n<head><title>403 Forbidden</title></head>\n<body>\n"
    "<center><h1>403 Forbidden</h1></center>\n<hr><center>Request blocked</center>\n</body>\n</html>\n";

constexpr std::string_view kServerErrorPage =
    "<!doctype html>\n<html lang=\"en\">\n<head>\n  <title>Server Error (500)</title>\n</head>\n<body>\n"
    "  <h1>Server Error (500)</h1><p></p>\n</body>\n</html>\n";

std::string_view ReasonDetail(int status) {
    switch (status) {
        case 400: return "Bad request.";
        case 401: return "Authentication credentials were not provided.";
        case 403: return "You do not have permission to perform this action.";
        case 404: return "Not found.";
        case 405: return "Method not allowed.";
        case 429: return "Request was throttled.";
        case 502: return "Bad gateway.";
        case 503: return "Service unavailable.";
        // FailureReply handles 500 before asking, so this text serves the statuses not listed
        // above.
        default: return "Something went wrong.";
    }
}

}  // namespace

Reply JsonReply(int status, std::string body) { return Reply{status, std::move(body), "application/json", {}}; }

Reply DetailReply(int status, std::string_view detail) {
    // Going through the JSON library escapes quotes and control characters in the text; dump
    // throws if it is not valid UTF-8.
    return JsonReply(status, nlohmann::json{{"detail", detail}}.dump());
}

Reply FailureReply(int status) {
    // Only 500 gets HTML here: 403 gives a JSON detail, unlike ForbiddenPageReply with the same
    // status.
    if (status == 500) return Reply{500, std::string(kServerErrorPage), "text/html", {}};
    return DetailReply(status, ReasonDetail(status));
}

Reply ForbiddenPageReply() { return Reply{403, std::string(kForbiddenPage), "text/html", {}}; }

}  // namespace contentservice
