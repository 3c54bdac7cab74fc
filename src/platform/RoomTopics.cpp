/*
 * Builds the escaped base of a room's topics and picks single levels back out of received topic
 * names. Since '/' is escaped inside a level, a slash in the base is always a separator.
 */
#include "platform/RoomTopics.h"

namespace platform {

std::string EscapeTopicLevel(std::string_view text) {
    // An empty level becomes a bare "%", which no other text can yield, as a real '%' is written
    // "%25".
    if (text.empty()) return "%";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '~' || c == '-';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

RoomTopics::RoomTopics(std::string_view appId, std::string_view version, std::string_view room)
    : base_(EscapeTopicLevel(appId) + "/" + EscapeTopicLevel(version) + "/r/" + EscapeTopicLevel(room)) {}

std::string_view TopicLevelAfter(std::string_view topic, std::string_view prefix, int skip) {
    // Requiring the slash keeps prefix "b/r1" from matching "b/r10/x". With prefix "b/a" and skip
    // 1, "b/a/7/c1" gives "c1".
    if (topic.size() <= prefix.size() + 1 || topic.substr(0, prefix.size()) != prefix || topic[prefix.size()] != '/')
        return {};
    std::string_view rest = topic.substr(prefix.size() + 1);
    for (int i = 0; i < skip; ++i) {
        const auto slash = rest.find('/');
        if (slash == std::string_view::npos) return {};
        rest = rest.substr(slash + 1);
    }
    return rest.substr(0, rest.find('/'));
}

}  // namespace platform
