/*
 * Keeps a queue of cached render names that are due for deletion and removes their files once the
 * queue outgrows a limit set by free disk space. Enqueue calls add names at the back; Evict takes
 * them from the front and collects those no longer in use as file name prefixes. Commit then
 * passes the prefixes, the names to spare and the index text to CacheDeletions as one job. While a
 * batch is open, calls with the same list of live experiences are gathered and committed together.
 * ReadIndex restores the queue at start, and OnDestroy closes an open batch before finishing the
 * deletions.
 */
#include "content/FPRCacheManager.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "content/CacheFileNames.h"
#include "content/ContentServices.h"
#include "content/DruxUtils.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "platform/AtomicFile.h"
#include "platform/JsonRead.h"
#include "platform/JsonText.h"

namespace content {

namespace fs = std::filesystem;

namespace {

// A function-local static is built on first use, so it does not depend on the start-up order of
// other globals.
engine::Handle<FPRCacheManager>& InstanceSlot() {
    static engine::Handle<FPRCacheManager> instance;
    return instance;
}

// The registered manager, when it is alive and belongs to the running engine.
FPRCacheManager* Registered() {
    FPRCacheManager* m = InstanceSlot().get();
    return m && !m->destroying() && &m->engine() == engine::Engine::Current() ? m : nullptr;
}

// Collects plain slugs, the form in which the enqueue calls queue renders. Null experiences,
// groups and renders are passed over.
std::unordered_set<std::string> RenderSlugs(FPRCacheManager::VreList vres) {
    std::unordered_set<std::string> slugs;
    for (const auto& vre : vres) {
        if (!vre || !vre->sgs) continue;
        for (const auto& sg : *vre->sgs) {
            if (!sg || !sg->fprs) continue;
            for (const auto& render : *sg->fprs) {
                if (render) slugs.insert(render->slug);
            }
        }
    }
    return slugs;
}

}  // namespace

// ---- FPRCache ------------------------------------------------------------

std::string FPRCache::ToJson() const {
    // Writes fprDeleteArrayQueue, not the working queue, so Queue2Array must run first, as it does
    // in Commit.
    platform::OrderedJson json = platform::OrderedJson::object();
    json["fprDeleteArrayQueue"] = fprDeleteArrayQueue;
    json["maxQueueSize"] = maxQueueSize;
    std::string error;
    auto text = platform::JsonText::Dump(json, &error);
    if (!text) throw std::runtime_error("FPRCache:ToJson: " + error);
    return *text;
}

// Reads into a local cache and moves it to out only at the end, so a failure leaves out as it was.
// Only the array form is filled; the caller must run Array2Queue before using the queue.
bool FPRCache::FromJson(const std::string& text, FPRCache& out, std::string& error) {
    auto json = platform::JsonText::Parse(text, platform::JsonDuplicateKeys::KeepLast, &error);
    if (!json) return false;
    if (!json->is_object()) {
        error = "the index is not a JSON object";
        return false;
    }
    FPRCache cache;
    // An absent key is accepted and leaves the list empty, but a key of the wrong kind, or one
    // entry that is no text, rejects the whole index.
    auto queue = platform::JsonGetArray(*json, "fprDeleteArrayQueue");
    if (queue.status == platform::JsonReadStatus::Ok) {
        for (const auto& item : *queue.value) {
            auto entry = platform::JsonAs<std::string>(item);
            if (!entry) {
                error = "fprDeleteArrayQueue holds a value that is no text";
                return false;
            }
            cache.fprDeleteArrayQueue.push_back(std::move(entry.value));
        }
    } else if (queue.status != platform::JsonReadStatus::Absent) {
        error = "fprDeleteArrayQueue is not an array";
        return false;
    }
    // Zero is accepted, -1 is not, and an absent key keeps the default of a new FPRCache.
    auto size = platform::JsonGet<std::int32_t>(*json, "maxQueueSize");
    if (size.status == platform::JsonReadStatus::Ok) {
        if (size.value < 0) {
            error = "maxQueueSize is negative";
            return false;
        }
        cache.maxQueueSize = size.value;
    } else if (size.status != platform::JsonReadStatus::Absent) {
        error = "maxQueueSize is not a whole number";
        return false;
    }
    out = std::move(cache);
    return true;
}

// ---- FPRCacheManager ------------------------------------------------------

FPRCacheManager& FPRCacheManager::instance() {
    if (FPRCacheManager* m = Registered()) return *m;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) throw std::logic_error("FPRCacheManager:instance: no engine");
    engine::SceneObject& object = engine->CreateObject("FPRCacheManager");
    FPRCacheManager& manager = object.AddComponent<FPRCacheManager>();
    engine->DontDestroyOnLoad(object);
    // Set here as well as in Awake, so the slot holds this manager whether or not Awake has
    // already run.
    InstanceSlot() = &manager;
    return manager;
}

// A live registered manager keeps its place; a second one still loads its own copy of the index.
void FPRCacheManager::Awake() {
    if (!Registered()) InstanceSlot() = this;
    ReadIndex();
}

// Each failure found while reading or parsing ends with a warning and an empty cache, so a damaged
// index does not stop the start. The limit is not resized in that case; the next enqueue call does
// so.
void FPRCacheManager::ReadIndex() {
    persistentDataPath = ContentServices::Current().persistentDataPath;
    const std::string path = persistentDataPath + FPR_CM_SAVE_PATH;
    // Read once at start, before this run saves it: a temporary beside it is
    // what a killed save left behind.
    if (!persistentDataPath.empty()) platform::AtomicFile::RemoveStaleTemp(path);
    platform::FileRead read = platform::AtomicFile::Read(path);
    std::string error;
    FPRCache loaded;
    bool ok = false;
    if (read.status == platform::FileRead::Status::Missing) {
        error = "no index at " + path;
    } else if (!read) {
        error = read.error;
    } else if (read.bytes.empty()) {
        error = "the index is empty";
    } else {
        ok = FPRCache::FromJson(read.bytes, loaded, error);
    }
    if (!ok) {
        engine::Debug::LogWarning("FPRCacheManager:Deserialize: " + error);
        fprCache = FPRCache{};
        return;
    }
    fprCache = std::move(loaded);
    // The file holds an array while the code works on fprDeleteQueue, so the entries must be moved
    // over before anything is queued or evicted.
    fprCache.Array2Queue();
    ResizeCacheCapcity();
}

// The comparisons are strict: 2001 MB gives 100, 2000 MB falls to the next step, 300 MB gives 5
// and 250 MB gives 2. If free space cannot be read, the limit stays as it was.
void FPRCacheManager::ResizeCacheCapcity() {
    std::int64_t freeMB = 0;
    try {
        freeMB = DruxUtils::GetAvailableCapcity();
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("FPRCacheManager:ResizeCacheCapcity: ") + e.what());
        return;
    }
    if (freeMB > 2000) {
        fprCache.maxQueueSize = 100;
    } else if (freeMB > 1000) {
        // Here -1 means that no number was set, so the current limit is kept.
        if (numFPRS2Cache != -1) fprCache.maxQueueSize = numFPRS2Cache;
    } else if (freeMB > 500) {
        fprCache.maxQueueSize = 10;
    } else if (freeMB > 250) {
        fprCache.maxQueueSize = 5;
    } else {
        fprCache.maxQueueSize = 2;
    }
}

// Duplicates are let in on purpose of the order: Evict acts on the last copy only, so queueing a
// name again postpones its deletion.
bool FPRCacheManager::Queue(const std::string& entry) {
    if (!CacheFileNames::IsSafe(entry)) {
        // An empty entry would name every file of the folder, a path-like one files outside it.
        engine::Debug::LogWarning("FPRCacheManager:Enqueue: refused cache entry \"" + entry + "\"");
        return false;
    }
    fprCache.fprDeleteQueue.push_back(entry);
    return true;
}

bool FPRCacheManager::OverCapacity() const {
    // Without the clamp, a limit of -1 would turn into a huge unsigned number and the queue would
    // never count as full. With it, one entry is already too many.
    return fprCache.fprDeleteQueue.size() > static_cast<std::size_t>(std::max(0, fprCache.maxQueueSize));
}

// Experiences and their groups are walked from last to first. Since eviction starts at the front,
// the last experience's entries go before those of the first. Logos and floorplans skip the queue
// and are deleted at once.
void FPRCacheManager::EnqueueVRES2Delete(VreList vres, VreList otherVres) {
    ResizeCacheCapcity();
    // The test comes before the decrement, so an empty list ends the loop without the unsigned
    // index wrapping round.
    for (std::size_t i = vres.size(); i-- > 0;) {
        if (!vres[i]) continue;
        const VRE& vre = *vres[i];
        if (vre.sgs) {
            for (std::size_t g = vre.sgs->size(); g-- > 0;) {
                const auto& sg = (*vre.sgs)[g];
                if (!sg) continue;
                Queue(sg->slug);
                if (!sg->fprs) continue;
                for (const auto& render : *sg->fprs) {
                    if (render) Queue(render->slug);
                }
            }
        }
        if (!vre.logoSlug.empty()) ForceDelete(vre.slug + ".logo");
        for (std::size_t f = 0; f < CountOf(vre.floorplans); ++f) ForceDelete(vre.GetFloorplanSlugWithVer(f) + ".fp");
    }
    // Holds the call's evictions when no batch is open. It must outlive the reference below, which
    // may point to it. The loop ends because Evict removes one entry each time and an empty queue
    // is never over capacity.
    Evictions alone;
    Evictions& call = CallEvictions(otherVres, alone);
    while (OverCapacity()) Evict(call);
    EndCall(call, true);
}

void FPRCacheManager::EnqueueVRE2Delete(const VRE& vre, VreList otherVres, bool deleteLogoNow) {
    ResizeCacheCapcity();
    if (vre.sgs) {
        for (const auto& sg : *vre.sgs) {
            if (!sg) continue;
            Queue(sg->slug);
            if (sg->fprs) {
                for (const auto& render : *sg->fprs) {
                    if (render) Queue(render->slug);
                }
            }
            // The slug now stands before and after its renders. For group g with renders a and b
            // the queue gets g, a, b, g; evicting the first g does nothing because a later copy
            // exists, so g takes effect only after a and b.
            Queue(sg->slug);
        }
    }
    // Without this flag the files below are left alone and only the queue changes. The suffixes
    // must match those in NamesInUse.
    if (deleteLogoNow) {
        if (!vre.logoSlug.empty()) ForceDelete(vre.slug + ".logo");
        for (std::size_t i = 0; i < CountOf(vre.floorplans); ++i) ForceDelete(vre.GetFloorplanSlugWithVer(i) + ".fp");
        for (std::size_t i = 0; i < CountOf(vre.imageAssets); ++i) {
            ForceDelete(vre.GetImageAssetSlugWithVer(i) + ".ia");
        }
        for (std::size_t i = 0; i < CountOf(vre.audioAssets); ++i) ForceDelete(vre.GetASSlugWithVer(i) + ".ahs");
        for (std::size_t i = 0; i < CountOf(vre.videoAssets); ++i) {
            ForceDelete(vre.GetVideoAssetSlugWithVer(i) + ".vab");
        }
    }
    Evictions alone;
    Evictions& call = CallEvictions(otherVres, alone);
    while (OverCapacity()) Evict(call);
    EndCall(call, true);
}

void FPRCacheManager::EnqueueSG2Delete(const SceneGroup& sg, VreList otherVres) {
    ResizeCacheCapcity();
    if (sg.fprs) {
        for (const auto& render : *sg.fprs) {
            if (render) Queue(render->slug);
        }
    }
    Evictions alone;
    Evictions& call = CallEvictions(otherVres, alone);
    // At most one entry leaves per call, unlike the loops above: with a limit of 10 and 12 entries
    // queued, 11 remain.
    if (OverCapacity()) Evict(call);
    EndCall(call, true);
}

void FPRCacheManager::EnqueueFPR2Delete(const std::string& filename, VreList otherVres) {
    ResizeCacheCapcity();
    // A refused name ends the call before anything is evicted or saved.
    if (!Queue(filename)) return;
    Evictions alone;
    Evictions& call = CallEvictions(otherVres, alone);
    if (OverCapacity()) Evict(call);
    EndCall(call, true);
}

// Evicts the front entry whatever the limit says, and does not ask for the index to be saved.
void FPRCacheManager::DequeueFPR2Delete(VreList otherVres) {
    Evictions alone;
    Evictions& call = CallEvictions(otherVres, alone);
    Evict(call);
    EndCall(call, false);
}

// Takes exactly one entry off a non-empty queue, even when that entry then leads to no deletion.
// Files are not touched here; the name only joins the prefixes for Commit.
void FPRCacheManager::Evict(Evictions& call) {
    auto& queue = fprCache.fprDeleteQueue;
    if (queue.empty()) return;
    // Moved out before pop_front, which destroys the front element.
    const std::string entry = std::move(queue.front());
    queue.pop_front();
    // Built at the first eviction and reused for the rest of the call, so a long loop walks the
    // live experiences once.
    if (!call.renderSlugs) call.renderSlugs = RenderSlugs(call.otherVres);
    // An entry still in use is dropped rather than put back; it must be queued again once its
    // render is released.
    if (call.renderSlugs->contains(entry)) return;
    if (std::find(queue.begin(), queue.end(), entry) != queue.end()) return;  // the later copy decides
    if (!CacheFileNames::IsSafe(entry)) {
        // Only an index written before entries were checked can hold one.
        engine::Debug::LogWarning("FPRCacheManager:DequeueFPR2Delete: refused cache entry \"" + entry + "\"");
        return;
    }
    call.prefixes.push_back(entry);
}

// Returns the place where this call's evictions collect: alone without a batch, else the gathering
// shared by calls with the same list.
FPRCacheManager::Evictions& FPRCacheManager::CallEvictions(VreList otherVres, Evictions& alone) {
    if (batchDepth == 0) {
        alone = Evictions(otherVres);
        return alone;
    }
    if (gathering) {
        // Lists count as the same only if they hold the same objects in the same order. Equal
        // content in other objects starts a new gathering.
        const auto& keep = gathering->keep;
        const bool same = std::equal(keep.begin(), keep.end(), otherVres.begin(), otherVres.end(),
                                     [](const auto& a, const auto& b) { return a.get() == b.get(); });
        if (same) return gathering->call;
        // Moved out first, so no half-finished gathering stays behind if Commit throws. Saving is
        // left to the end of the batch.
        const std::unique_ptr<Gathering> done = std::move(gathering);
        Commit(done->call, false);
    }
    gathering = std::make_unique<Gathering>();
    // The batch may close after the caller's list is gone, so the gathering keeps its own copy and
    // otherVres refers to that one. The gathering sits behind a unique_ptr, so handing it on does
    // not move that copy.
    gathering->keep.assign(otherVres.begin(), otherVres.end());
    gathering->call.otherVres = gathering->keep;
    // As a call alone would: the worker's waiting deletions spare this list from now on.
    if (deletions.OnWorker() && !otherVres.empty() && deletions.Pending()) {
        // This job carries neither prefixes nor index text, only the names to keep.
        CacheDeletions::Job job;
        job.keep = NamesInUseOf(gathering->call);
        job.poster = InvokePump::Instance().poster();
        deletions.Run(std::move(job));
    }
    return gathering->call;
}

void FPRCacheManager::EndCall(Evictions& call, bool save) {
    if (batchDepth == 0) {
        Commit(call, save);
        return;
    }
    // The index is written when the batch closes; a call that cannot write it fails now.
    if (save && persistentDataPath.empty()) throw std::runtime_error("FPRCacheManager:SaveFPRCacheIndex: no data folder");
    // Once one call has asked for a save, later calls that do not need one cannot cancel it.
    batchSave = batchSave || save;
}

void FPRCacheManager::BeginBatch() { ++batchDepth; }

// Only the outermost end commits: from depth 2 it drops to 1 and returns, from 1 it reaches 0 and
// commits. An end without a begin is ignored.
void FPRCacheManager::EndBatch() {
    if (batchDepth == 0 || --batchDepth > 0) return;
    // The flag and the gathering are taken out before Commit, so the next batch starts clean even
    // if it throws.
    const bool save = std::exchange(batchSave, false);
    const std::unique_ptr<Gathering> done = std::move(gathering);
    // Stands in when nothing was gathered, for instance when the batch held only a
    // SaveFPRCacheIndex call.
    Evictions none;
    Commit(done ? done->call : none, save);
}

FPRCacheManager::Batch::Batch(FPRCacheManager& manager) : manager_(&manager) { manager.BeginBatch(); }

// An exception must not leave a destructor, so a failed close is only logged. Callers who need to
// know of it should call Close() themselves.
FPRCacheManager::Batch::~Batch() {
    try {
        Close();
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(e.what());
    }
}

void FPRCacheManager::Batch::Close() {
    FPRCacheManager* manager = manager_.get();
    // Cleared first, so a second Close, such as the one from the destructor, does nothing.
    manager_.reset();
    if (manager && !manager->destroying()) manager->EndBatch();
}

// Made once per Evictions and shared with its jobs by pointer. Changes to the experiences after
// the first call are not seen.
const std::shared_ptr<const CacheDeletions::NameSet>& FPRCacheManager::NamesInUseOf(Evictions& call) {
    if (!call.namesInUse) call.namesInUse = std::make_shared<const CacheDeletions::NameSet>(NamesInUse(call.otherVres));
    return call.namesInUse;
}

// Puts deletion and index write into one job. Without a data folder, deletions end in a warning,
// while a requested save throws.
void FPRCacheManager::Commit(Evictions& call, bool save) {
    CacheDeletions::Job job;
    if (!call.prefixes.empty()) {
        if (persistentDataPath.empty()) {
            engine::Debug::LogWarning("Cache Delete: no data folder");
        } else {
            // The prefixes are moved out, so the same Evictions cannot be swept twice.
            job.sweep = CacheSweep{persistentDataPath, std::move(call.prefixes)};
        }
    }
    // Built once for the whole call; on the worker, also a guard for the jobs still waiting.
    const bool publish = deletions.OnWorker() && !call.otherVres.empty() && deletions.Pending();
    // Walking all the live experiences is needed only if something will be deleted or waiting jobs
    // must learn the names.
    if (!job.sweep.prefixes.empty() || publish) {
        job.keep = NamesInUseOf(call);
    }
    if (save) {
        if (persistentDataPath.empty()) throw std::runtime_error("FPRCacheManager:SaveFPRCacheIndex: no data folder");
        // The text is made here, so later changes to the queue do not reach this job.
        fprCache.Queue2Array();
        job.indexPath = persistentDataPath + FPR_CM_SAVE_PATH;
        job.indexText = fprCache.ToJson();
    }
    if (job.sweep.prefixes.empty() && !job.indexPath && !publish) return;
    if (deletions.OnWorker()) job.poster = InvokePump::Instance().poster();
    deletions.Run(std::move(job));
}

// Lists full file names with version and suffix, unlike RenderSlugs. Each render adds its twelve
// face names plus three more: for stem "r" these are r.vab, r.thumb and r.sgthumb.
std::unordered_set<std::string> FPRCacheManager::NamesInUse(VreList otherVres) {
    std::unordered_set<std::string> names;
    for (const auto& vre : otherVres) {
        if (!vre) continue;
        if (vre->sgs) {
            for (const auto& sg : *vre->sgs) {
                if (!sg || !sg->fprs) continue;
                for (const auto& render : *sg->fprs) {
                    if (!render) continue;
                    for (auto& face : render->GetFileNames()) names.insert(std::move(face));
                    const std::string stem = render->GetSlugWithVer(false);
                    names.insert(stem + ".vab");
                    names.insert(stem + ".thumb");
                    names.insert(stem + ".sgthumb");
                }
            }
        }
        // Uses the plain slug without a version, the same name the enqueue calls delete.
        names.insert(vre->slug + ".logo");
        for (std::size_t i = 0; i < CountOf(vre->floorplans); ++i) {
            names.insert(vre->GetFloorplanSlugWithVer(i) + ".fp");
        }
        for (std::size_t i = 0; i < CountOf(vre->imageAssets); ++i) {
            names.insert(vre->GetImageAssetSlugWithVer(i) + ".ia");
        }
        for (std::size_t i = 0; i < CountOf(vre->audioAssets); ++i) names.insert(vre->GetASSlugWithVer(i) + ".ahs");
        for (std::size_t i = 0; i < CountOf(vre->videoAssets); ++i) {
            names.insert(vre->GetVideoAssetSlugWithVer(i) + ".vab");
        }
    }
    return names;
}

// Deletes at once in the calling thread, without looking at the queue or at names in use.
void FPRCacheManager::ForceDelete(const std::string& filename) {
    if (!CacheFileNames::IsSafe(filename) || persistentDataPath.empty()) {
        engine::Debug::LogWarning("Force Delete: " + filename + " refused: not a plain file name in the data folder");
        return;
    }
    std::error_code ec;
    // This overload reports through ec instead of throwing, and a file that does not exist is no
    // error, so deleting twice raises no warning.
    fs::remove(persistentDataPath + "/" + filename, ec);
    if (ec) engine::Debug::LogWarning("Force Delete: " + filename + " " + ec.message());
}

// Inside a batch this only marks the save as wanted; the index is written when the batch closes.
void FPRCacheManager::SaveFPRCacheIndex() {
    if (batchDepth > 0) {
        Evictions none;
        EndCall(none, true);
        return;
    }
    Evictions none;
    Commit(none, true);
}

void FPRCacheManager::RunDeletionsOnWorker() { deletions.StartWorker(); }

// Goes through Registered() rather than instance(), so a call without a manager does not create
// one.
void FPRCacheManager::KeepCachedFile(const std::string& filename) {
    if (FPRCacheManager* m = Registered(); m && m->deletions.OnWorker()) m->deletions.Spare(filename);
}

void FPRCacheManager::OnDestroy() {
    // A manager made after this one reads the index these calls write.
    if (batchDepth > 0) {
        // Forces the depth to one so that a single EndBatch commits, however deeply batches were
        // nested. A failure is logged and Finish still runs.
        batchDepth = 1;
        try {
            EndBatch();
        } catch (const std::exception& e) {
            engine::Debug::LogWarning(e.what());
        }
    }
    // Comes last, because closing the batch may have handed over another job.
    deletions.Finish();
}

}  // namespace content
