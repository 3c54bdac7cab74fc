#pragma once
// The request target as the client sent it, split into decoded path segments,
// and the decoding of query strings and form bodies.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace contentservice {

using Params = std::vector<std::pair<std::string, std::string>>;

struct RequestTarget {
    std::string path;   // as sent, before "?"
    std::string query;  // as sent, after the first "?"; empty when none
    // Decoded segments after the leading "/": "/a/b/" gives {"a", "b", ""}.
    std::vector<std::string> segments;
};

// Empty when the path does not start with "/" or holds a broken escape.
std::optional<RequestTarget> ParseTarget(std::string_view raw);

// "%41" -> "A"; with `plusIsSpace` "+" -> " ". Empty on a broken escape.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace);

// "a=1&b=x+y" -> {{"a","1"},{"b","x y"}}, in order; empty on a broken escape.
std::optional<Params> ParseUrlEncoded(std::string_view text);

// The first value of `key`, if any.
std::optional<std::string> Find(const Params& params, std::string_view key);

}  // namespace contentservice
