/*
 * Writes the view cache as JSON member by member and reads it back through the project's parser.
 * Both directions touch only `viewCacheArray`, so facts in the working list need Queue2Array
 * before a write and Array2Queue after a read.
 */
#include "analytics/ZAFprFact.h"

#include "analytics/TextFormat.h"
#include "platform/JsonText.h"

namespace analytics {

namespace {

// `name` goes out unescaped and must be a plain literal; only the value is escaped.
void Member(std::string& out, const char* name, const std::string& value, bool first = false) {
    if (!first) out.push_back(',');
    out.push_back('"');
    out += name;
    out += "\":";
    TextFormat::AppendJsonString(out, value);
}

}  // namespace

std::string ZAViewCache::ToJson() const {
    std::string out = "{\"viewCacheArray\":[";
    bool firstFact = true;
    for (const ZAFprFact& f : viewCacheArray) {
        if (!firstFact) out.push_back(',');
        firstFact = false;
        out.push_back('{');
        Member(out, "action", f.action, true);
        Member(out, "mode", f.mode);
        Member(out, "viewer_type", f.viewer_type);
        Member(out, "vre_session_id", f.vre_session_id);
        Member(out, "company_slug", f.company_slug);
        Member(out, "vre_slug", f.vre_slug);
        Member(out, "fpr_slug", f.fpr_slug);
        out.push_back('}');
    }
    out += "]}";
    return out;
}

std::optional<ZAViewCache> ZAViewCache::FromJson(std::string_view text) {
    const auto parsed = platform::JsonText::Parse(text, platform::JsonDuplicateKeys::KeepLast);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    ZAViewCache cache;
    const auto it = parsed->find("viewCacheArray");
    // A missing or null array means an empty cache, while a value of another type rejects the
    // text.
    if (it == parsed->end() || it->is_null()) return cache;
    if (!it->is_array()) return std::nullopt;
    for (const auto& element : *it) {
        if (!element.is_object()) return std::nullopt;
        // A missing or non-string member reads as an empty text; only an element that is no object
        // rejects the whole cache.
        auto text_of = [&](const char* key) {
            const auto m = element.find(key);
            return m != element.end() && m->is_string() ? m->get<std::string>() : std::string();
        };
        cache.viewCacheArray.push_back({text_of("action"), text_of("mode"), text_of("viewer_type"),
                                        text_of("vre_session_id"), text_of("company_slug"), text_of("vre_slug"),
                                        text_of("fpr_slug")});
    }
    return cache;
}

}  // namespace analytics
