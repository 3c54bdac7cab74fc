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
            out.failure = e.what();
            break;
        }
        out.experiences.push_back(std::move(vre));
    }
    return out;
}

}  // namespace binding
