/*
 * Turns a JSON array into experience records, one per entry and in order, and stops at the first
 * entry that throws, leaving the records built so far beside a message saying why.
 */
#include "binding/ReceivedExperiences.h"

#include <exception>

namespace binding {

ReceivedExperiences ReceivedExperiences::From(const platform::Json& vres) {
    ReceivedExperiences out;
    if (vres.is_null()) return out;
    if (!vres.is_array()) {
        out.failure = "\"vres\" is not an array";
        return out;
    }
    out.experiences.reserve(vres.size());
    for (const auto& entry : vres) {
        auto vre = std::make_shared<content::VRE>();
        try {
            vre->ParseJSON(entry);
        } catch (const std::exception& e) {
            // The slug is read first, so it names the experience whenever it was sent.
            const std::string which = vre->slug.empty() ? "experience " + std::to_string(out.experiences.size() + 1)
                                                        : "experience \"" + vre->slug + "\"";
            // With two records already built, a failing third entry that has no slug is reported
            // as "experience 3".
            out.failure = which + " does not read, so the list is not taken: " + e.what();
            break;
        }
        out.experiences.push_back(std::move(vre));
    }
    return out;
}

}  // namespace binding
