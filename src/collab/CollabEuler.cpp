/*
 * Converts three angles to and from blank-separated text without using the locale. EulerText
 * writes through FloatText; ParseEulerText splits the text and hands each piece to
 * ParseNumberText.
 */
#include "collab/CollabEuler.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace collab {

namespace {

std::string FloatText(float value) {
    char buffer[32];
    // Seven significant digits at most, so 12.5 gives "12.5"; even with sign and exponent this
    // fits the buffer.
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    return std::string(buffer, r.ptr);
}

}  // namespace

std::string EulerText(const engine::Vector3& d) {
    return FloatText(d.x) + " " + FloatText(d.y) + " " + FloatText(d.z);
}

std::optional<double> ParseNumberText(std::string_view text) {
    std::string copy(text);
    for (char& c : copy)
        if (c == ',') c = '.';
    if (copy.empty()) return std::nullopt;
    double value = 0;
    const char* begin = copy.data();
    // std::from_chars does not accept a leading plus sign.
    if (*begin == '+') ++begin;
    auto r = std::from_chars(begin, copy.data() + copy.size(), value);
    // The whole text must be used up: "1,5" gives 1.5, but "1,234.5" becomes "1.234.5" and is
    // refused. The finite test is needed because from_chars also reads "inf" and "nan".
    if (r.ec != std::errc() || r.ptr != copy.data() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<engine::Vector3> ParseEulerText(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t at = 0;
    while (at <= text.size()) {
        const auto blank = text.find(' ', at);
        const auto piece = text.substr(at, blank == std::string_view::npos ? std::string_view::npos : blank - at);
        // Empty pieces from repeated, leading or trailing blanks are dropped, and pieces after the
        // third are ignored.
        if (!piece.empty()) pieces.push_back(piece);
        if (blank == std::string_view::npos) break;
        at = blank + 1;
    }
    if (pieces.size() < 3) return std::nullopt;
    float v[3];
    for (int i = 0; i < 3; ++i) {
        auto n = ParseNumberText(pieces[static_cast<std::size_t>(i)]);
        if (!n) return std::nullopt;
        v[i] = static_cast<float>(*n);
    }
    return engine::Vector3(v[0], v[1], v[2]);
}

}  // namespace collab
