#pragma once
// The company of an experience, as far as the device needs it: its key, the
// modification text that tells a changed company (and so a changed logo), and
// the address of its opening logo.
#include <string>

#include "content/DateTime.h"
#include "content/ServiceJson.h"
#include "content/StoredForm.h"

namespace content {

class Company {
public:
    std::string name;
    std::string description;
    std::string slug;
    bool active = true;
    std::string created;
    std::string modified;
    DateTime dateCreated = MinDateTime();
    DateTime dateModified = MinDateTime();
    // Logo address; for an experience built into the app, its file name under "/logos/".
    std::string vre_opening_logo;

    // Fills the company from the service's company object. A date that does
    // not parse is logged and is no error.
    void ParseJSON(const Json& json);

    // True when `other` is present and its modification text is the same.
    bool Equals(const Company* other) const;

    // The stored forms: JSON (keys are the persisted field names) and binary.
    static constexpr std::string_view kRecordTypeTag = "content.Company";
    OrderedJson ToJson() const { return ToStoredJson(*this); }
    bool FromJson(const Json& in, std::string& error) { return FromStoredJson(in, *this, error); }

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("name", s.name);
        v("description", s.description);
        v("slug", s.slug);
        v("active", s.active);
        v("created", s.created);
        v("modified", s.modified);
        v("dateCreated", s.dateCreated);
        v("dateModified", s.dateModified);
        v("vre_opening_logo", s.vre_opening_logo);
    }
    template <class Archive>
    void serialize(Archive& a) { storedform::ArchiveRecord(a, *this); }
};

// `text` parsed, or the minimum date with the warning `warningPrefix` + text.
DateTime ParseDateOrWarn(const std::string& text, const std::string& warningPrefix);

}  // namespace content
