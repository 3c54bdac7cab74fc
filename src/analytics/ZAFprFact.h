#pragma once
// One view fact for the content service, and the cache of facts whose post
// failed, with the cache file's JSON form.
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace analytics {

struct ZAFprFact {
    std::string action;
    std::string mode;
    std::string viewer_type;
    std::string vre_session_id;
    std::string company_slug;
    std::string vre_slug;
    std::string fpr_slug;

    void CopyFrom(const ZAFprFact& other) { *this = other; }
    bool operator==(const ZAFprFact&) const = default;
};

class ZAViewCache {
public:
    std::vector<ZAFprFact> viewCacheArray;  // the stored form
    std::deque<ZAFprFact> viewCacheList;    // the working form, oldest first

    void Queue2Array() { viewCacheArray.assign(viewCacheList.begin(), viewCacheList.end()); }
    void Array2Queue() { viewCacheList.assign(viewCacheArray.begin(), viewCacheArray.end()); }

    // {"viewCacheArray":[{seven members in field order}]} of the array.
    std::string ToJson() const;
    // The array of a cache file's text; none when it is not one.
    static std::optional<ZAViewCache> FromJson(std::string_view text);
};

}  // namespace analytics
