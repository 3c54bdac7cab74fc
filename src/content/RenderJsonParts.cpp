/*
 * Maps the service's video format text to a bundle-type number, ignoring ASCII case.
 */
#include "content/RenderJsonParts.h"

namespace content::renderjson {

std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

void ReadVideoFormat(const Json& json, const std::string& bundleUrl, std::int32_t& value) {
    std::string format;
    // An empty format text counts as not sent, so bundleUrl then decides; the bundle address must
    // therefore be read before this call.
    if (servicejson::ReadText(json, "video_format", format) && !format.empty()) {
        std::string lower = AsciiLower(format);
        if (lower == "sbs") {
            value = 3;
        } else if (lower == "stacked") {
            value = 4;
        } else if (lower == "mono") {
            value = 2;
        } else {
            value = 0;
        }
    } else if (!bundleUrl.empty()) {
        value = 1;
    }
}

}  // namespace content::renderjson
