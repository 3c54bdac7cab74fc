/*
 * Builds the service requests and reads their outcome. Each builder encodes the slugs and codes it
 * puts into the address and sets the limits before the caller gets the request. A caller tells a
 * transport failure from an answer by the response code, and reads the service's verdict from the
 * status header.
 */
#include "standalone/StandaloneRequests.h"

#include "content/Configuration.h"
#include "platform/HttpRequest.h"
#include "platform/UrlEncode.h"

namespace standalone::requests {

using platform::HttpRequest;
using platform::UrlEncode;

namespace {
// Both time limits are the same for the three calls; only the body size differs, 16 MiB for a
// record and 64 KiB for a join answer.
void Limit(HttpRequest& request, std::uint64_t maxBodyBytes) {
    request.SetLimits({kStallSeconds, kRequestSeconds, maxBodyBytes});
}
}  // namespace

std::shared_ptr<HttpRequest> ViewVre(const std::string& serverSlug, const std::string& deviceCode,
                                     const std::string& vreSlug, bool skipBind) {
    // The slug goes in as it is, because the request encodes form fields and encoding here would
    // do it twice.
    std::vector<platform::HttpFormField> fields = {{"vre", vreSlug}};
    // When skipBind is false the field is left out, not sent as "0".
    if (skipBind) fields.push_back({"skip_bind", "1"});
    auto request = HttpRequest::PostForm(content::Configuration::VRS_ENDPOINT_ADDRESS() + "devices/" +
                                             UrlEncode(serverSlug) + "/view-vre/?device_code=" + UrlEncode(deviceCode) +
                                             "&mode=ziview",
                                         std::move(fields));
    Limit(*request, kMaxRecordBytes);
    return request;
}

std::shared_ptr<HttpRequest> RenderDetail(const std::string& fprSlug) {
    // The endpoint address has to end in a slash, since the path is appended directly.
    auto request = HttpRequest::Get(content::Configuration::VRS_ENDPOINT_ADDRESS_V0() + "fprs/" + UrlEncode(fprSlug) +
                                    "/?mode=ziview,collaborate");
    Limit(*request, kMaxRecordBytes);
    return request;
}

std::shared_ptr<HttpRequest> JoinLivestream(const std::string& serverSlug, const std::string& deviceCode,
                                            const std::string& sessionCode) {
    auto request = HttpRequest::PostForm(content::Configuration::VRS_ENDPOINT_ADDRESS() + "devices/" +
                                             UrlEncode(serverSlug) + "/join-livestream/?device_code=" +
                                             UrlEncode(deviceCode),
                                         {{"session_code", sessionCode}});
    Limit(*request, kMaxSessionAnswerBytes);
    return request;
}

bool IsTransportError(const HttpRequest& request) { return request.responseCode() == 0; }

std::optional<std::string> StatusHeader(const HttpRequest& request) {
    // Header names are matched without regard to case.
    return request.GetResponseHeader("STATUS");
}

// Searches the whole header text, so "404" matches "404 Not Found"; an absent header matches no
// code.
bool StatusHas(const HttpRequest& request, const char* code) {
    const auto status = StatusHeader(request);
    return status && status->find(code) != std::string::npos;
}

}  // namespace standalone::requests
