#pragma once
// The experiences of a device document's "vres", built into records. Building
// them is most of the cost of a full apply, so the parse worker does it: the
// records are new objects that no other thread sees until the apply step on
// the main thread merges them. A list that fails keeps the records before the
// failing entry, so the merge can act on them as far as the list was read.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/VRE.h"
#include "platform/JsonText.h"

namespace binding {

struct ReceivedExperiences {
    std::vector<std::shared_ptr<content::VRE>> experiences;  // in document order
    std::optional<std::string> failure;                       // what stopped the list, if anything

    // Null reads as an empty list; anything but an array fails at once.
    static ReceivedExperiences From(const platform::Json& vres);
};

}  // namespace binding
