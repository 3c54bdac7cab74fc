// The cache index carrying out its calls in batches, inline and on its own
// thread, against evictions made one entry at a time.
#include "content/CacheDeletions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "content/DownloadManager.h"
#include "content/FPRCacheManager.h"
#include "engine/Debug.h"
#include "RuntimeFixture.h"
#include "support/TempDir.h"

using content::FPRCacheManager;
using contenttest::MakeVre;
namespace fs = std::filesystem;

namespace {

using VreVec = std::vector<std::shared_ptr<content::VRE>>;

// The experiences the calls name. Render "abc" begins "abcd" and "abc2";
// "x1" is in two experiences; group "g1" begins render "g1x".
const VreVec& Experiences() {
    // Built once and shared by all runs: the calls get pointers to the same experiences, so a run
    // must leave them unchanged or the next one would compare against different input.
    static const VreVec all = [] {
        VreVec v = {
            MakeVre("e0", {{"g0", {"abc", "abd"}}, {"g1", {"x1", "x2", "x3"}}}),
            MakeVre("e1", {{"g2", {"abcd", "y1"}}}),
            MakeVre("e2", {{"g3", {"z1", "g1x"}}, {"g4", {"z2", "x1"}}}),
        };
        v[0]->logoSlug = "https://logos.example/e0.png";
        return v;
    }();
    return all;
}

// Indexes refer to Experiences() and aren't checked, so they must be 0 to 2. The order given is
// kept, which matters for calls that take several experiences.
VreVec Pick(const std::vector<int>& which) {
    VreVec out;
    for (int i : which) out.push_back(Experiences()[static_cast<std::size_t>(i)]);
    return out;
}

// Nine renders with four kinds of file make 36, and the 11 names listed first bring the folder to
// 47. Those 11 include files that no experience names, longer names that begin like a shorter
// render, and vrcss.dat and bkgdl.che, which belong to no render.
const std::vector<std::string>& FolderFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> f = {"old1_ll", "old1.thumb", "old2_rb", "abc2_ll", "g1x_ll", "g1.sgthumb",
                                      "e0.logo", "vrcss.dat",  "bkgdl.che", "abc_lr.temp", "x1.vab"};
        for (const char* render : {"abc", "abd", "x1", "x2", "x3", "abcd", "y1", "z1", "z2"}) {
            for (const char* kind : {"_ll", "_rb", ".thumb", ".sgthumb"}) f.push_back(std::string(render) + kind);
        }
        return f;
    }();
    return files;
}

// "zz" has no file in the folder, so evicting it must work with nothing to delete, and "abc" is
// also a render of e0, so queueing e0 meets an entry that is already there.
constexpr const char* kStartIndex = R"({"fprDeleteArrayQueue":["old1","old2","abc","zz"],"maxQueueSize":10})";

// One call to the cache index.
struct Call {
    // The rows below fill the fields in declaration order, so {Call::Sg, {0}, {}, 100, 1} is group
    // 1 of e0, that is "g1", with nothing in use and 100 MB free.
    enum Kind { Vre, VreSideFilesNow, Vres, Sg, Fpr } kind;
    std::vector<int> vres;  // Vre, Sg: the first only
    std::vector<int> keep;  // the experiences in use
    std::int64_t freeMB;    // 100: capacity 2, 300: 5, 800: 10
    int group = 0;          // Sg
    std::string entry = {};  // Fpr
};

struct Sequence {
    const char* name;
    std::vector<Call> calls;
};

// A run over its own copy of the folder: the files left, the index, and every
// file the evictions reached, in order (kept ones too).
struct Outcome {
    // Names only, the index file included; the index text is compared separately.
    std::set<std::string> files;
    std::string index;
    std::vector<std::string> reached;
    std::string indexBeforeClose;  // in one batch: the index on disk after its calls
};

class CacheDeletionsTest : public contenttest::RuntimeTest {
protected:
    // Installs `folder` as the data folder, filled as every run starts.
    void UseFolder(const testsupport::TempDir& folder, const std::vector<std::string>& files, const char* index) {
        // The services must be installed and the index written before the run asks for its cache
        // manager, which reads the index when it is made. The device is shared with the fixture,
        // so SetFreeMB takes effect in whichever folder is installed.
        content::ContentServices services;
        services.device = &device;
        services.persistentDataPath = folder.str();
        content::ContentServices::Install(std::move(services));
        for (const auto& name : files) contenttest::WriteText(folder.file(name), name);
        contenttest::WriteText(folder.file("fpr_cache.idx"), index);
    }

    // Steps the run's own engine, not the fixture's, though both share the fixture's clock.
    void Step(engine::Engine& run) {
        clock->Advance(0.02);
        run.Step();
    }

    static std::set<std::string> FilesIn(const testsupport::TempDir& folder) {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(folder.path())) out.insert(e.path().filename().string());
        return out;
    }

    static void MakeCall(FPRCacheManager& m, const Call& c) {
        // Both lists are locals that are gone when MakeCall returns, while the worker may still be
        // deleting, so the manager can't lean on these vectors after the call.
        const VreVec keep = Pick(c.keep);
        const VreVec vres = Pick(c.vres);
        switch (c.kind) {
        case Call::Vre: m.EnqueueVRE2Delete(*vres[0], keep, false); break;
        case Call::VreSideFilesNow: m.EnqueueVRE2Delete(*vres[0], keep, true); break;
        case Call::Vres: m.EnqueueVRES2Delete(vres, keep); break;
        case Call::Sg: m.EnqueueSG2Delete(*(*vres[0]->sgs)[static_cast<std::size_t>(c.group)], keep); break;
        case Call::Fpr: m.EnqueueFPR2Delete(c.entry, keep); break;
        }
    }

    // On the worker, each call carried out before the next, or the calls made
    // while the worker is still busy with earlier ones; or every call inside
    // one batch of the cache.
    enum class Path { OneAtATime, BatchedInline, BatchedOnWorker, OnWorkerUnwaited, OneBatchInline, OneBatchOnWorker };

    // Plays one sequence on a fresh folder and a fresh engine by the given path and returns what
    // is left. OneAtATime is the reference: it queues first and then evicts entry by entry. The
    // other paths let the manager decide its own evictions, inline or on the worker, with or
    // without a batch around the calls.
    Outcome RunSequence(const Sequence& s, Path path) {
        testsupport::TempDir folder;
        UseFolder(folder, FolderFiles(), kStartIndex);
        Outcome out;
        {
            engine::Engine run(*clock);
            FPRCacheManager& m = FPRCacheManager::instance();
            std::mutex lock;  // the probe runs on the worker
            // The probe refers to lock and out. lock is declared after the engine and so is
            // destroyed before it, which is why the probe is taken off again once the deletions
            // are finished and before this scope ends.
            m.SetDeletionProbe([&](const std::string& name) {
                std::lock_guard guard(lock);
                out.reached.push_back(name);
            });
            if (path == Path::BatchedOnWorker || path == Path::OnWorkerUnwaited || path == Path::OneBatchOnWorker) {
                m.RunDeletionsOnWorker();
            }
            if (path == Path::OneBatchInline || path == Path::OneBatchOnWorker) {
                FPRCacheManager::Batch batch(m);
                for (const Call& c : s.calls) {
                    // The capacity follows the free space at the time of the call, so it is set
                    // anew before each one, inside a batch too.
                    device.SetFreeMB(c.freeMB);
                    MakeCall(m, c);
                }
                // Read while the batch is still open, to show that the calls so far have not
                // touched the index on disk.
                out.indexBeforeClose = contenttest::ReadText(folder.file("fpr_cache.idx"));
                batch.Close();
            }
            for (const Call& c : s.calls) {
                // The batch above has already made all the calls; going on would make them twice.
                if (path == Path::OneBatchInline || path == Path::OneBatchOnWorker) break;
                if (path != Path::OneAtATime) {
                    device.SetFreeMB(c.freeMB);
                    MakeCall(m, c);
                    // Waiting here keeps the worker in step with the calls. OnWorkerUnwaited skips
                    // the wait, so a later call can arrive while earlier deletions still run.
                    if (path == Path::BatchedOnWorker) m.FinishDeletions();
                    continue;
                }
                // The call queues under a capacity it cannot reach, then the
                // evictions it owes run one entry at a time.
                device.SetFreeMB(5000);
                // With 5000 MB free the call adds its entries without evicting; the real capacity
                // comes in with the resize after it.
                MakeCall(m, c);
                device.SetFreeMB(c.freeMB);
                m.ResizeCacheCapcity();
                const VreVec keep = Pick(c.keep);
                auto over = [&] {
                    return m.cache().fprDeleteQueue.size() > static_cast<std::size_t>(m.cache().maxQueueSize);
                };
                // Calls for experiences evict until the queue fits, calls for a group or an entry
                // evict once at most. With a capacity of 2 and five entries queued, an experience
                // call goes down to 2, an entry call stops at 4.
                const bool toCapacity = c.kind == Call::Vre || c.kind == Call::VreSideFilesNow || c.kind == Call::Vres;
                while (over()) {
                    m.DequeueFPR2Delete(keep);
                    if (!toCapacity) break;
                }
                m.SaveFPRCacheIndex();
            }
            // Needed on the worker paths, where the last deletions may still be running. The frame
            // after it lets the manager deal with what the worker left for the main thread.
            m.FinishDeletions();
            Step(run);
            m.SetDeletionProbe({});
        }
        // Read after the engine, and the manager with it, is gone, so nothing can change the
        // folder any more.
        out.files = FilesIn(folder);
        out.index = contenttest::ReadText(folder.file("fpr_cache.idx"));
        return out;
    }
};

TEST_F(CacheDeletionsTest, BatchedCallsLeaveTheFilesTheIndexAndTheOrderOfOneEntryAtATime) {
    // The rows differ in what can make a batch go wrong: how far it evicts, which files are in
    // use, duplicates, names that begin other names, and lists that change between calls. In the
    // first row the five renders of e0 join four queued entries at a capacity of 5, so the older
    // entries have to give way.
    const Sequence sequences[] = {
        {"one experience past the capacity", {{Call::Vre, {0}, {}, 300}}},
        {"a render of the list in use stays", {{Call::Vre, {0}, {2}, 100}}},
        {"several experiences, last first, to the smallest capacity", {{Call::Vres, {0, 1, 2}, {}, 100}}},
        {"side files at once, then evictions", {{Call::VreSideFilesNow, {0}, {1}, 100}}},
        {"one eviction per group or entry call",
         {{Call::Sg, {0}, {}, 100, 1}, {Call::Fpr, {}, {}, 100, 0, "abd"}, {Call::Fpr, {}, {}, 100, 0, "x2"}}},
        {"a later duplicate decides, a prefix takes a longer render",
         {{Call::Fpr, {}, {}, 100, 0, "abc"}, {Call::Fpr, {}, {}, 100, 0, "y1"}, {Call::Vre, {1}, {}, 100}}},
        {"lists change from call to call",
         {{Call::Vre, {2}, {0}, 800}, {Call::Vres, {0, 1}, {2}, 300}, {Call::Vre, {0}, {1}, 100},
          {Call::Fpr, {}, {0, 1}, 100, 0, "g1"}}},
        {"under the capacity nothing goes", {{Call::Vre, {1}, {}, 5000}, {Call::Sg, {2}, {}, 5000, 1}}},
        {"experiences that go one by one keep one list",
         {{Call::VreSideFilesNow, {0}, {2}, 100}, {Call::VreSideFilesNow, {1}, {2}, 100}, {Call::Sg, {2}, {2}, 100}}},
        {"the kept list changes and changes back",
         {{Call::Vre, {1}, {0}, 100}, {Call::Fpr, {}, {0}, 100, 0, "x1"}, {Call::Vre, {2}, {1}, 100},
          {Call::Fpr, {}, {0}, 100, 0, "abcd"}, {Call::Sg, {0}, {0}, 300, 0}}},
    };
    for (const Sequence& s : sequences) {
        // This run sets the expected result; no file list is written out by hand.
        const Outcome one = RunSequence(s, Path::OneAtATime);
        const Outcome inlined = RunSequence(s, Path::BatchedInline);
        const Outcome worker = RunSequence(s, Path::BatchedOnWorker);
        EXPECT_EQ(inlined.files, one.files) << s.name;
        EXPECT_EQ(inlined.index, one.index) << s.name;
        EXPECT_EQ(inlined.reached, one.reached) << s.name;
        EXPECT_EQ(worker.files, one.files) << s.name;
        EXPECT_EQ(worker.index, one.index) << s.name;
        EXPECT_EQ(worker.reached, one.reached) << s.name;

        // Calls that outrun the worker decide the same index; the files they
        // keep beyond are only those a list handed in meanwhile names.
        std::set<std::string> slugsInUse;
        // Gathers the renders of all the lists handed in during the sequence, since a call that
        // overtakes the worker may protect files an earlier call had given up.
        for (const Call& c : s.calls) {
            for (const auto& vre : Pick(c.keep)) {
                for (const auto& sg : *vre->sgs) {
                    for (const auto& render : *sg->fprs) slugsInUse.insert(render->slug);
                }
            }
        }
        auto keepsOnlyNamedFiles = [&](const Outcome& outrun, const char* where) {
            EXPECT_EQ(outrun.index, one.index) << s.name << where;
            // The faster run may keep more than the reference, never less.
            for (const auto& name : one.files) EXPECT_TRUE(outrun.files.contains(name)) << s.name << where << " " << name;
            for (const auto& name : outrun.files) {
                if (one.files.contains(name)) continue;
                // The slug must be followed by "_" or ".": "abc_ll" counts as a file of "abc",
                // "abcd_ll" doesn't. A longer render kept by accident therefore isn't excused by a
                // shorter slug in use.
                const bool named = std::any_of(slugsInUse.begin(), slugsInUse.end(), [&](const std::string& slug) {
                    return name.starts_with(slug + "_") || name.starts_with(slug + ".");
                });
                EXPECT_TRUE(named) << s.name << where << " " << name;
            }
        };
        keepsOnlyNamedFiles(RunSequence(s, Path::OnWorkerUnwaited), "");

        // One batch deletes the same, in the same order, and writes the index
        // only when it closes. On the worker, what it gathered for one list
        // runs while the batch goes on with the next, which is then in use.
        const bool oneList = std::all_of(s.calls.begin(), s.calls.end(),
                                         [&](const Call& c) { return c.keep == s.calls.front().keep; });
        for (Path batched : {Path::OneBatchInline, Path::OneBatchOnWorker}) {
            const Outcome b = RunSequence(s, batched);
            const char* where = batched == Path::OneBatchInline ? " (one batch)" : " (one batch, worker)";
            EXPECT_EQ(b.indexBeforeClose, kStartIndex) << s.name << where;
            // With several lists the worker may still be deleting for one when the next is handed
            // in, so which extra files stay depends on timing and the loose check applies. With a
            // single list the files and their order have to match exactly, on the worker too.
            if (batched == Path::OneBatchOnWorker && !oneList) {
                keepsOnlyNamedFiles(b, where);
                continue;
            }
            EXPECT_EQ(b.files, one.files) << s.name << where;
            EXPECT_EQ(b.index, one.index) << s.name << where;
            EXPECT_EQ(b.reached, one.reached) << s.name << where;
        }
    }
}

// Holds the worker at its first deletion, lets the main thread claim some of the files about to
// go, then releases it. Adding "next" to "abc","xyz" at a capacity of 2 evicts "abc", which also
// takes abc2_ll and abcd_ll because their names begin with it.
TEST_F(CacheDeletionsTest, FilesNamedWhileTheWorkerDeletesStayAndTheIndexWaitsForTheDeletions) {
    const std::vector<std::string> files = {"abc_ll", "abc_rr", "abc.thumb", "abc2_ll", "abcd_ll", "xyz_ll"};
    const char* index = R"({"fprDeleteArrayQueue":["abc","xyz"],"maxQueueSize":10})";
    struct Case {
        const char* name;
        std::function<void(FPRCacheManager&, platform::FakeDeviceBridge&)> meanwhile;
        std::set<std::string> kept;  // of the files "abc" takes
        const char* finalIndex;
    };
    const Case cases[] = {
        {"a later call hands in a list that names them",
         [](FPRCacheManager& m, platform::FakeDeviceBridge& bridge) {
             // Raises the capacity to 5, so "xyz", "next" and "other" all fit and the call's only
             // influence on the files is the list it hands in.
             bridge.SetFreeMB(300);  // no eviction of its own
             const VreVec swapped = {MakeVre("fresh", {{"g", {"abc"}}})};
             m.EnqueueFPR2Delete("other", swapped);
         },
         {"abc_ll", "abc_rr", "abc.thumb"}, R"({"fprDeleteArrayQueue":["xyz","next","other"],"maxQueueSize":5})"},
        {"the main thread relies on a cached file",
         [](FPRCacheManager&, platform::FakeDeviceBridge&) { FPRCacheManager::KeepCachedFile("abc_rr"); },
         {"abc_rr"}, R"({"fprDeleteArrayQueue":["xyz","next"],"maxQueueSize":2})"},
        {"the download queue answers from the cache",
         [](FPRCacheManager&, platform::FakeDeviceBridge&) {
             content::DownloadManager& dm = content::DownloadManager::instance();
             bool answered = false;
             // The callback has run by the time Excute returns, so the file was found in the
             // cache; from then on the worker must leave it in place.
             dm.Push({"https://cdn.invalid/abc.thumb", "abc.thumb", [&](platform::HttpRequest*) { answered = true; }});
             dm.Excute();
             EXPECT_TRUE(answered);
         },
         {"abc.thumb"}, R"({"fprDeleteArrayQueue":["xyz","next"],"maxQueueSize":2})"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir folder;
        UseFolder(folder, files, index);
        engine::Engine run(*clock);
        FPRCacheManager& m = FPRCacheManager::instance();
        m.RunDeletionsOnWorker();
        std::promise<void> reached;
        std::promise<void> release;
        // A shared_future can be copied, which the probe needs because it is stored as a copyable
        // callable and holds its own copy.
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> held{false};
        m.SetDeletionProbe([&, released](const std::string&) {
            // Just the first deletion stops here. Later ones pass straight through; a second
            // set_value on the same promise would throw.
            if (held.exchange(true)) return;
            reached.set_value();
            released.wait();
        });

        device.SetFreeMB(100);  // capacity 2: "abc" is evicted
        m.EnqueueFPR2Delete("next", {});
        // Returns once the worker stands at its first deletion, so the claim that follows falls in
        // the middle of the eviction whatever the thread timing.
        reached.get_future().wait();
        // The worker holds at its first deletion: the index on disk still lists "abc".
        EXPECT_EQ(contenttest::ReadText(folder.file("fpr_cache.idx")), index) << c.name;
        // The claim comes before the release, and the release before FinishDeletions: waiting for
        // a worker that is still held would never end.
        c.meanwhile(m, device);
        release.set_value();
        m.FinishDeletions();
        Step(run);

        std::set<std::string> expected(files.begin(), files.end());
        // abc2_ll and abcd_ll appear in no kept set, so they go in all three cases, while xyz_ll
        // is not in this list and has to stay.
        for (const char* taken : {"abc_ll", "abc_rr", "abc.thumb", "abc2_ll", "abcd_ll"}) {
            if (!c.kept.contains(taken)) expected.erase(taken);
        }
        expected.insert("fpr_cache.idx");
        EXPECT_EQ(FilesIn(folder), expected) << c.name;
        EXPECT_EQ(contenttest::ReadText(folder.file("fpr_cache.idx")), c.finalIndex) << c.name;
        // The probe refers to promises and a flag of this round, so it is removed before they go
        // out of scope.
        m.SetDeletionProbe({});
    }
}

TEST_F(CacheDeletionsTest, DestroyingTheCacheCarriesOutWhatItDecided) {
    testsupport::TempDir folder;
    UseFolder(folder, {"a1_ll", "a2_ll", "a3_ll", "b_ll"}, R"({"fprDeleteArrayQueue":["a1","a2"],"maxQueueSize":10})");
    device.SetFreeMB(100);
    {
        engine::Engine run(*clock);
        FPRCacheManager& m = FPRCacheManager::instance();
        m.RunDeletionsOnWorker();
        // At a capacity of 2, "a3" pushes out "a1", "b" pushes out "a2" and "c" pushes out "a3",
        // which leaves "b","c". No FinishDeletions follows, so the deletions and the index have to
        // be completed by the destruction itself.
        m.EnqueueFPR2Delete("a3", {});
        m.EnqueueFPR2Delete("b", {});
        m.EnqueueFPR2Delete("c", {});
    }  // the engine takes the cache with it, at once
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"b_ll", "fpr_cache.idx"}));
    EXPECT_EQ(contenttest::ReadText(folder.file("fpr_cache.idx")),
              R"({"fprDeleteArrayQueue":["b","c"],"maxQueueSize":2})");

    // A manager made after the first reads what it wrote.
    {
        engine::Engine again(*clock);
        const auto& q = FPRCacheManager::instance().cache().fprDeleteQueue;
        EXPECT_EQ(std::vector<std::string>(q.begin(), q.end()), (std::vector<std::string>{"b", "c"}));
    }

    // A batch still open when the cache is destroyed is carried out.
    {
        engine::Engine third(*clock);
        FPRCacheManager& m = FPRCacheManager::instance();
        // Opened without a Batch object and never closed here, so the destruction of the manager
        // is what ends it. "d" makes three entries and "b" is due to go, but b_ll is still there
        // while the batch is open.
        m.BeginBatch();
        m.EnqueueFPR2Delete("d", {});
        EXPECT_TRUE(fs::exists(folder.file("b_ll")));
        // m refers to a destroyed object after this line, so what follows looks at the folder
        // alone.
        third.DestroyImmediate(m.gameObject());
    }
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"fpr_cache.idx"}));
    EXPECT_EQ(contenttest::ReadText(folder.file("fpr_cache.idx")),
              R"({"fprDeleteArrayQueue":["c","d"],"maxQueueSize":2})");
}

TEST_F(CacheDeletionsTest, OnTheWorkerAnIndexThatCannotBeWrittenIsAWarningInALaterFrame) {
    FPRCacheManager& m = FPRCacheManager::instance();
    m.RunDeletionsOnWorker();
    // The folder doesn't exist, so writing the index fails on the worker, away from the caller.
    m.FPR_CM_SAVE_PATH = "/no-such-folder/fpr_cache.idx";
    engine::ScopedLogCapture log;
    EXPECT_NO_THROW(m.EnqueueFPR2Delete("a", {}));
    m.FinishDeletions();
    // Even with the worker finished the warning hasn't been logged yet: it is held back until the
    // main thread runs a frame.
    EXPECT_FALSE(log->Contains(engine::LogLevel::Warning, "FPRCacheManager:SaveFPRCacheIndex: "));
    Frame();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "FPRCacheManager:SaveFPRCacheIndex: "));
    // A failed write must not leave work marked as pending.
    EXPECT_FALSE(m.DeletionsPending());
}

}  // namespace
