#pragma once
// Percent-encoding for query values, path segments and form bodies.
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct HttpFormField {
    std::string name;
    std::string value;
};

// Every byte except the unreserved set (A-Z a-z 0-9 - . _ ~) becomes %XX
// (upper-case hex), so the result is safe as a query value or a path segment;
// a text of exactly "." or ".." has its dots encoded too.
std::string UrlEncode(std::string_view text);

// "name=value&name=value" in the given order, both sides encoded as above.
// Serves as a query string and as an application/x-www-form-urlencoded body.
std::string UrlEncodeFields(std::span<const HttpFormField> fields);

}  // namespace platform
