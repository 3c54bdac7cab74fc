#pragma once
// What the device record needs of the local cache: immediate deletion of one
// cached file and the deletion queue for scene groups and experiences. The
// process-wide cache index serves it; tests put a recording one in its place.
#include <memory>
#include <string>
#include <utility>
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
    // The enqueues between these two are carried out together when the batch
    // ends (one sweep of the folder, one index write); nested batches join the
    // outer one. EndBatch throws when the index cannot be written.
    virtual void BeginBatch() {}
    virtual void EndBatch() {}
};

// One batch of a cache index for a scope; none for no index.
class CacheBatch {
public:
    explicit CacheBatch(ICacheIndex* cache) : cache_(cache) {
        if (cache_) cache_->BeginBatch();
    }
    CacheBatch(const CacheBatch&) = delete;
    CacheBatch& operator=(const CacheBatch&) = delete;
    // A scope left by an exception: the batch still ends, and a failure of
    // its own would only hide the first one.
    ~CacheBatch() {
        try {
            Close();
        } catch (...) {
        }
    }
    void Close() {
        if (ICacheIndex* cache = std::exchange(cache_, nullptr)) cache->EndBatch();
    }

private:
    ICacheIndex* cache_;
};

}  // namespace binding
