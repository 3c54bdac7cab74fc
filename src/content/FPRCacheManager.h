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
// through a temporary, so a crash never tears it.
//
// An enqueue decides at once (the queue is as it leaves it), then carries the
// call out as one job: one listing of the folder for every entry it evicted,
// with the names in use built once, and the index written once, after those
// deletions. Inline by default; after RunDeletionsOnWorker the jobs run on
// the cache's own thread (CacheDeletions), which also keeps from deletion the
// files that any list handed in meanwhile names. Main thread only.
//
// Inside a batch (Batch, or BeginBatch/EndBatch) each enqueue still decides
// at once, but the evictions of successive calls that keep the same list are
// carried out together, and the index is written once, when the batch
// closes: a list merge that drops many experiences is one job, not one per
// experience.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "content/CacheDeletions.h"
#include "content/SceneGroup.h"
#include "content/VRE.h"
#include "engine/Component.h"
#include "engine/Handle.h"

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
    // Throws std::runtime_error when the index cannot be written (inline; on
    // the worker a failed write is a warning in a later frame).
    void SaveFPRCacheIndex();

    // Opens a batch; nested ones join the outermost.
    void BeginBatch();
    // Closes one; the outermost carries out what the batch gathered. Throws
    // as SaveFPRCacheIndex does.
    void EndBatch();

    // A batch for one scope. Close reports a failed index write; when the
    // scope ends unclosed the failure is a warning.
    class Batch {
    public:
        explicit Batch(FPRCacheManager& manager);
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        ~Batch();
        void Close();

    private:
        engine::Handle<FPRCacheManager> manager_;
    };

    // From now on deletions and index writes run on the cache's own thread.
    void RunDeletionsOnWorker();
    bool DeletionsPending() const { return deletions.Pending(); }
    // Waits for the worker to carry out every call made so far.
    void FinishDeletions() { deletions.Finish(); }
    // Called on the deleting thread before each eviction deletion.
    void SetDeletionProbe(std::function<void(const std::string&)> probe) { deletions.SetProbe(std::move(probe)); }
    // Main thread, before code relies on a cached file (a cache hit, a stored
    // download): deletions still waiting on the worker leave it alone. Does
    // nothing when there is no cache index or it deletes inline.
    static void KeepCachedFile(const std::string& filename);

    std::int32_t MaxFPRS2Cache() const { return maxFPRS2Cache; }
    const FPRCache& cache() const { return fprCache; }

    std::string persistentDataPath;
    std::string FPR_CM_SAVE_PATH = "/fpr_cache.idx";
    std::int32_t numFPRS2Cache = 10;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // The evictions of one call, carried out together at its end.
    struct Evictions {
        explicit Evictions(VreList other = {}) : otherVres(other) {}
        VreList otherVres;
        std::optional<std::unordered_set<std::string>> renderSlugs;  // of otherVres, built on first need
        std::shared_ptr<const CacheDeletions::NameSet> namesInUse;  // of otherVres, built on first need
        std::vector<std::string> prefixes;
    };
    // The evictions a batch gathers for one list, which it holds a copy of.
    struct Gathering {
        std::vector<std::shared_ptr<VRE>> keep;
        Evictions call;
    };

    void ReadIndex();
    // False (with a warning) for an entry that must not reach the queue.
    bool Queue(const std::string& entry);
    bool OverCapacity() const;
    void Evict(Evictions& call);
    // Where a call's evictions go: `alone` outside a batch, else the batch's
    // gathering for `otherVres` (what it gathered for another list is carried
    // out first).
    Evictions& CallEvictions(VreList otherVres, Evictions& alone);
    // The end of a call: its evictions carried out, or left to the batch.
    void EndCall(Evictions& call, bool save);
    const std::shared_ptr<const CacheDeletions::NameSet>& NamesInUseOf(Evictions& call);
    // Hands the call's deletions, and the index when `save`, to `deletions`.
    void Commit(Evictions& call, bool save);
    static std::unordered_set<std::string> NamesInUse(VreList otherVres);

    FPRCache fprCache;
    CacheDeletions deletions;
    int batchDepth = 0;
    bool batchSave = false;
    std::unique_ptr<Gathering> gathering;
};

}  // namespace content
