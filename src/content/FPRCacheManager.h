#pragma once
// The cache index: a first-in first-out queue of render and scene-group slugs
// whose files are to be deleted, kept in data folder + FPR_CM_SAVE_PATH, with
// a capacity that follows the free storage. When the queue is longer than the
// capacity the oldest entry is evicted: every file of the data folder whose
// name begins with it is deleted, unless the experience list in use still
// needs it. An experience's side files (logo, floorplans, assets) can be
// deleted at once.
//
// Entries and file names are checked (CacheFileNames::IsSafe): an empty or
// path-like entry is refused, and eviction never deletes the system's own
// files nor a file that the list in use names. The index is written whole
// through a temporary, so a crash never tears it. Main thread only.
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "content/SceneGroup.h"
#include "content/VRE.h"
#include "engine/Component.h"

namespace content {

// The content of the index file.
struct FPRCache {
    std::vector<std::string> fprDeleteArrayQueue;
    std::int32_t maxQueueSize = 10;
    std::deque<std::string> fprDeleteQueue;  // the live queue; not stored

    void Queue2Array() { fprDeleteArrayQueue.assign(fprDeleteQueue.begin(), fprDeleteQueue.end()); }
    void Array2Queue() { fprDeleteQueue.assign(fprDeleteArrayQueue.begin(), fprDeleteArrayQueue.end()); }

    // One compact JSON object: {"fprDeleteArrayQueue":[...],"maxQueueSize":N}.
    std::string ToJson() const;
    // False with `error` set for text that is no such object.
    static bool FromJson(const std::string& text, FPRCache& out, std::string& error);
};

class FPRCacheManager : public engine::Component {
public:
    // The experiences whose files must stay (empty: none to keep).
    using VreList = std::span<const std::shared_ptr<VRE>>;

    static constexpr std::int32_t maxFPRS2Cache = 100;

    // The index of the process, made with its kept scene object
    // "FPRCacheManager" on first use or after it was destroyed. Main thread.
    static FPRCacheManager& instance();

    void ResizeCacheCapcity();
    void EnqueueVRES2Delete(VreList vres, VreList otherVres);
    void EnqueueVRE2Delete(const VRE& vre, VreList otherVres, bool deleteLogoNow);
    void EnqueueSG2Delete(const SceneGroup& sg, VreList otherVres);
    void EnqueueFPR2Delete(const std::string& filename, VreList otherVres);
    void DequeueFPR2Delete(VreList otherVres);
    void ForceDelete(const std::string& filename);
    // Throws std::runtime_error when the index cannot be written.
    void SaveFPRCacheIndex();

    std::int32_t MaxFPRS2Cache() const { return maxFPRS2Cache; }
    const FPRCache& cache() const { return fprCache; }

    std::string persistentDataPath;
    std::string FPR_CM_SAVE_PATH = "/fpr_cache.idx";
    std::int32_t numFPRS2Cache = 10;

protected:
    void Awake() override;

private:
    void ReadIndex();
    // False (with a warning) for an entry that must not reach the queue.
    bool Queue(const std::string& entry);
    bool OverCapacity() const;
    void DeleteFilesWithPrefix(const std::string& prefix, VreList otherVres);
    static std::unordered_set<std::string> NamesInUse(VreList otherVres);

    FPRCache fprCache;
};

}  // namespace content
