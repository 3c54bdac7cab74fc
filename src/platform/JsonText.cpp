/*
 * Converts between JSON text and nlohmann values, turning the library's exceptions into an empty
 * optional and, where the caller passed a string, a message. Both parse functions first scan the
 * raw text for nesting depth, so text that is too deep never reaches the parser. Parse can also
 * filter repeated keys through a callback whose state lasts for one parse. Both Dump overloads
 * share one template.
 */
#include "platform/JsonText.h"

#include <set>
#include <vector>

namespace platform {

namespace {

// Parser callback that drops every later entry of a key already seen in the
// same object. nlohmann skips the callback at the end of a dropped subtree, so
// the seen keys are kept per depth and reset when an object starts there.
class KeepFirstKeys {
public:
    // An object that starts at depth d reports its keys at depth d + 1, hence the two index
    // offsets. In {"a":{"a":1},"a":2} the root's keys go to set 1 and the inner "a" to set 2, so
    // only the second root "a" finds itself already present and is dropped by the false result.
    bool operator()(int depth, Json::parse_event_t event, Json& parsed) {
        auto level = static_cast<std::size_t>(depth);
        switch (event) {
            case Json::parse_event_t::object_start:
                if (seen_.size() < level + 2) seen_.resize(level + 2);
                // Sibling objects share a depth: without the clear, the second object in
                // [{"a":1},{"a":2}] would lose its "a".
                seen_[level + 1].clear();
                return true;
            case Json::parse_event_t::key: {
                if (seen_.size() < level + 1) seen_.resize(level + 1);
                return seen_[level].insert(parsed.get_ref<const std::string&>()).second;
            }
            default:
                return true;
        }
    }

private:
    std::vector<std::set<std::string, std::less<>>> seen_;
};

template <class J>
std::optional<std::string> DumpImpl(const J& value, std::string* error, int indent) {
    try {
        return value.dump(indent);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

constexpr const char* kTooDeep = "JSON nested deeper than 64 levels";
// Fails the build when the limit changes but the message text does not.
static_assert(JsonText::kMaxDepth == 64, "kTooDeep names the limit");

}  // namespace

bool JsonText::DepthWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                // With maxDepth 1, "[[1]]" reaches 2 at the second bracket and is refused without
                // reading further.
                if (++depth > maxDepth) return false;
                break;
            case ']':
            case '}':
                // Stray closers must not push the count below zero, or they would hide the same
                // number of real levels later on.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return true;
}

std::optional<Json> JsonText::Parse(std::string_view text, JsonDuplicateKeys duplicates, std::string* error) {
    if (!DepthWithin(text)) {
        if (error) *error = kTooDeep;
        return std::nullopt;
    }
    try {
        if (duplicates == JsonDuplicateKeys::KeepFirst) {
            // The callback object is copied into a std::function; share the state.
            auto state = std::make_shared<KeepFirstKeys>();
            return Json::parse(text, [state](int depth, Json::parse_event_t event, Json& parsed) {
                return (*state)(depth, event, parsed);
            });
        }
        return Json::parse(text);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::optional<OrderedJson> JsonText::ParseOrdered(std::string_view text, std::string* error) {
    if (!DepthWithin(text)) {
        if (error) *error = kTooDeep;
        return std::nullopt;
    }
    try {
        return OrderedJson::parse(text);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::optional<std::string> JsonText::Dump(const Json& value, std::string* error, int indent) {
    return DumpImpl(value, error, indent);
}

std::optional<std::string> JsonText::Dump(const OrderedJson& value, std::string* error, int indent) {
    return DumpImpl(value, error, indent);
}

}  // namespace platform
