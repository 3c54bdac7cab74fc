/*
 * Fills a company from the service's object and compares companies by their modification text, so
 * an unparsed date doesn't affect the comparison.
 */
#include "content/Company.h"

#include "engine/Debug.h"

namespace content {

using namespace servicejson;

DateTime ParseDateOrWarn(const std::string& text, const std::string& warningPrefix) {
    if (auto parsed = ParseDateTime(text)) return *parsed;
    engine::Debug::LogWarning(warningPrefix + text);
    // The minimum date stands for an unreadable one, so callers always get a value.
    return MinDateTime();
}

void Company::ParseJSON(const Json& json) {
    ExpectObject(json, "a company");
    ReadText(json, "slug", slug);
    if (ReadText(json, "modified", modified)) {
        dateModified = ParseDateOrWarn(modified, "Company:ParseJSON: Error parsing modified date: ");
    }
    ReadText(json, "vre_opening_logo", vre_opening_logo);
}

bool Company::Equals(const Company* other) const {
    return other != nullptr && other->modified == modified;
}

}  // namespace content
