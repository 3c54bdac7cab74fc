#pragma once
// How a secret that identifies the device (its code, which the service trades
// for its token) appears in logs: a short hash, enough to tell one device from
// another in a log, never the code itself.
#include <string>
#include <string_view>

namespace analytics {

// "#" and the first 8 hex digits of the text's SHA-256; empty for empty text.
std::string SecretLogId(std::string_view secret);

}  // namespace analytics
