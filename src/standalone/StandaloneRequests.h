#pragma once
// The standalone viewer's calls to the content REST service: view-vre,
// render detail and join-livestream. Every piece taken from outside (slugs,
// codes) is percent-encoded as one path segment or query value, and form
// fields are encoded by the request, so a slug can never add a field or a
// path step. The outcome is read from the final response's "STATUS" header.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class HttpRequest;
}

namespace standalone::requests {

// No byte for this long turns a stalled transfer into a transport error.
inline constexpr double kStallSeconds = 30.0;
// Nor may a transfer last longer than this, or its answer pass its limit.
inline constexpr double kRequestSeconds = 120.0;
// view-vre and render detail answer with one record each.
inline constexpr std::uint64_t kMaxRecordBytes = 16u << 20;
// join-livestream answers with three fields.
inline constexpr std::uint64_t kMaxSessionAnswerBytes = 64u << 10;

std::shared_ptr<platform::HttpRequest> ViewVre(const std::string& serverSlug, const std::string& deviceCode,
                                               const std::string& vreSlug, bool skipBind);
std::shared_ptr<platform::HttpRequest> RenderDetail(const std::string& fprSlug);
std::shared_ptr<platform::HttpRequest> JoinLivestream(const std::string& serverSlug, const std::string& deviceCode,
                                                      const std::string& sessionCode);

// No response at all (refused, time-out, stall); a status of 400 or more is an answer.
bool IsTransportError(const platform::HttpRequest& request);
// The response's "STATUS" (or "status") header, any case; none when absent.
std::optional<std::string> StatusHeader(const platform::HttpRequest& request);
// The status header holds `code` ("200", "404").
bool StatusHas(const platform::HttpRequest& request, const char* code);

}  // namespace standalone::requests
