#pragma once
// What the device record needs of the local cache: immediate deletion of one
// cached file and the deletion queue for scene groups and experiences. The
// process-wide cache index serves it; tests put a recording one in its place.
#include <memory>
#include <string>
#include <vector>

#include "content/SceneGroup.h"
#include "content/VRE.h"

namespace binding {

using VreList = std::vector<std::shared_ptr<content::VRE>>;
using VreListPtr = std::shared_ptr<VreList>;

class ICacheIndex {
public:
    virtual ~ICacheIndex() = default;
    // Deletes data folder + "/" + filename now; a failure is logged, never thrown.
    virtual void ForceDelete(const std::string& filename) = 0;
    // Queues the render files of one scene group, sparing what `keep` still uses.
    virtual void EnqueueSG2Delete(const content::SceneGroup& sg, const VreList& keep) = 0;
    // Queues every render file of one experience; with deleteLogoNow its side
    // files (logo, floorplans, assets) go at once.
    virtual void EnqueueVRE2Delete(const content::VRE& vre, const VreList& keep, bool deleteLogoNow) = 0;
    // Queues every render file of the list with nothing to keep, side files at once.
    virtual void EnqueueVRES2Delete(const VreList& vres) = 0;
};

}  // namespace binding
