/*
 * Splits a raw request target into path, query and decoded segments, and decodes form-style pairs.
 * Both parsers cut the raw text at its separators first and only then call PercentDecode on each
 * piece, so an escaped separator stays data: "/a%2Fb" gives the one segment "a/b". One broken
 * escape makes the whole result empty, not just its piece.
 */
#include "content-service/RequestTarget.h"

namespace contentservice {

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: for "%41" at i = 0 the last index read is 2
            // and the size is 3.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<RequestTarget> ParseTarget(std::string_view raw) {
    RequestTarget t;
    const auto q = raw.find('?');
    t.path = std::string(raw.substr(0, q));
    if (q != std::string_view::npos) t.query = std::string(raw.substr(q + 1));
    if (t.path.empty() || t.path.front() != '/') return std::nullopt;
    std::string_view rest = std::string_view(t.path).substr(1);
    while (true) {
        const auto slash = rest.find('/');
        // "+" is an ordinary character in a path, so it is kept here.
        auto segment = PercentDecode(rest.substr(0, slash), false);
        if (!segment) return std::nullopt;
        t.segments.push_back(std::move(*segment));
        if (slash == std::string_view::npos) break;
        rest = rest.substr(slash + 1);
    }
    return t;
}

std::optional<Params> ParseUrlEncoded(std::string_view text) {
    Params out;
    while (!text.empty()) {
        const auto amp = text.find('&');
        const std::string_view pair = text.substr(0, amp);
        // Empty pairs are skipped, so "a=1&&b" gives {"a","1"} and {"b",""}. A key without "="
        // gets an empty value, and "a=b=c" splits at the first "=".
        if (!pair.empty()) {
            const auto eq = pair.find('=');
            auto key = PercentDecode(pair.substr(0, eq), true);
            auto value = PercentDecode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1), true);
            if (!key || !value) return std::nullopt;
            out.emplace_back(std::move(*key), std::move(*value));
        }
        if (amp == std::string_view::npos) break;
        text = text.substr(amp + 1);
    }
    return out;
}

std::optional<std::string> Find(const Params& params, std::string_view key) {
    for (const auto& [k, v] : params)
        if (k == key) return v;
    return std::nullopt;
}

}  // namespace contentservice
