#pragma once
// JSON text in and out without exceptions crossing this boundary.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

using Json = nlohmann::json;
// Keeps keys in insertion order, for documents whose key order is fixed.
using OrderedJson = nlohmann::ordered_json;

enum class JsonDuplicateKeys {
    KeepLast,   // nlohmann's own rule
    KeepFirst,  // a key is its first entry in the object
};

class JsonText {
public:
    // Deepest nesting of arrays and objects a parsed text may have. Dumping,
    // copying and comparing a value recurse once per level, so deeper text
    // from outside could exhaust the stack.
    static constexpr int kMaxDepth = 64;

    // Empty with `error` set on malformed text (invalid UTF-8 included) and
    // on text nested deeper than kMaxDepth.
    static std::optional<Json> Parse(std::string_view text, JsonDuplicateKeys duplicates,
                                     std::string* error = nullptr);
    // The same for documents whose key order matters; later duplicates win.
    static std::optional<OrderedJson> ParseOrdered(std::string_view text, std::string* error = nullptr);

    // Whether no array or object in `text` lies deeper than `maxDepth`
    // levels. Brackets inside strings do not count; malformed text is left
    // to the parser.
    static bool DepthWithin(std::string_view text, int maxDepth = kMaxDepth);

    // Compact unless `indent` >= 0. Empty with `error` set when a text value
    // is not valid UTF-8.
    static std::optional<std::string> Dump(const Json& value, std::string* error = nullptr, int indent = -1);
    static std::optional<std::string> Dump(const OrderedJson& value, std::string* error = nullptr, int indent = -1);
};

}  // namespace platform
