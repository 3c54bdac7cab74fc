#pragma once
// The merge of a received experience list into the stored one, and the
// branded-lobby change rule; both run inside the full apply of the device
// record. Stored experiences that did not change survive with their client
// state; files of changed or removed assets go at once; render files of groups
// and experiences that left go to the cache's deletion queue, which spares
// what the new list and the branded lobby still use.
#include <memory>
#include <string_view>

#include "binding/BindingDeviceIdentifier.h"
#include "binding/ReceivedExperiences.h"

namespace binding {

class ExperienceListMerge {
public:
    // `received`: the document's "vres", built into records. False when the
    // list failed part-way: the error is logged, deletions made for the
    // experiences before the failure stay and the stored list stays in place.
    static bool Merge(BindingDeviceIdentifier& record, const ReceivedExperiences& received,
                      const ApplyContext& context);

    // Swaps the branded lobby for `received` when its slug or date differ,
    // deleting the faces of the one it replaces.
    static void ApplyBrandedLobby(BindingDeviceIdentifier& record, std::shared_ptr<content::FPRV2> received,
                                  const ApplyContext& context);

    // A cache name must be one plain file name inside the data folder.
    static bool IsSafeName(std::string_view name);
};

}  // namespace binding
