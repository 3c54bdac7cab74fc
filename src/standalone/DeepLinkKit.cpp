/*
 * Holds the process's shared kit and implements one that takes its link from text. The text is
 * split at "&" and at the first "=" of each pair, then decoded; one bad pair fails the whole text.
 * The session start hands the result to the callback before it returns.
 */
#include "standalone/DeepLinkKit.h"

#include <string_view>

namespace standalone {

// Returned by reference, so a kit is installed by assigning through it; the pointer is null until
// then.
std::shared_ptr<DeepLinkKit>& DeepLinkKit::Installed() {
    static std::shared_ptr<DeepLinkKit> kit;
    return kit;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%41" gives 4 * 16 + 1 = 65, the letter A. A cut-off escape, a non-hex digit or "%00" fails the
// whole text.
std::optional<std::string> Decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            const char decoded = static_cast<char>(hi * 16 + lo);
            if (decoded == '\0') return std::nullopt;
            out += decoded;
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::pair<std::string, std::string>>> TextLinkKit::ParseParameters(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    if (text.empty()) return out;
    std::size_t start = 0;
    // The "<=" gives a trailing "&" one last empty pair, which is rejected: in "a=1&" start
    // reaches 4, the size.
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view pair(text.data() + start, end - start);
        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos || eq == 0) return std::nullopt;
        // Decoding after the split keeps an encoded "&" or "=" inside its key or value.
        auto key = Decode(pair.substr(0, eq));
        auto value = Decode(pair.substr(eq + 1));
        if (!key || !value) return std::nullopt;
        out.emplace_back(std::move(*key), std::move(*value));
        start = end + 1;
    }
    return out;
}

void TextLinkKit::InitSession(Callback callback) {
    if (!callback) return;
    auto params = ParseParameters(linkText_);
    if (!params) {
        callback(std::nullopt, std::nullopt, std::string("the link parameters are malformed"));
        return;
    }
    LinkProperties properties;
    properties.controlParams = std::move(*params);
    callback(std::nullopt, properties, std::nullopt);
}

}  // namespace standalone
