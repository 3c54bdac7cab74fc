/*
 * Exercises a persistent deletion queue for cached render files: entries join at the back and are
 * evicted from the front over capacity, and eviction deletes files whose names start with the
 * entry. Capacity follows the free storage, and an index file keeps the queue between runs. An
 * engine run has one manager, which reads the index when it is created, so tests put the index in
 * place before asking for the instance; a new engine stands for a restart. Results are judged by
 * the queue, the index text and the files left in the folder.
 */
#include "content/FPRCacheManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "RuntimeFixture.h"

using content::FPRCacheManager;
using contenttest::MakeVre;
namespace fs = std::filesystem;

namespace {

using VreVec = std::vector<std::shared_ptr<content::VRE>>;

class FPRCacheManagerTest : public contenttest::RuntimeTest {
protected:
    FPRCacheManagerTest() { device.SetFreeMB(5000); }  // capacity 100 unless a test says otherwise

    // Copies the queue, oldest entry first. Asking for the instance can create the manager, so
    // this belongs after any index the test wants read.
    std::vector<std::string> Queue() const {
        const auto& q = FPRCacheManager::instance().cache().fprDeleteQueue;
        return {q.begin(), q.end()};
    }
    // Gives the text unparsed, so a comparison also catches a change in key order or spacing.
    std::string Index() const { return contenttest::ReadText(DataFile("fpr_cache.idx")); }
    // Each file holds its own name as content. A touched "fpr_cache.idx" is therefore not valid
    // JSON and must be overwritten before a manager reads it.
    void Touch(const std::vector<std::string>& names) {
        for (const auto& n : names) contenttest::WriteText(DataFile(n), n);
    }
    // Lists whatever is in the folder, index and temporaries included, so both a wrong deletion
    // and an unexpected leftover show.
    std::set<std::string> Files() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(data.path())) out.insert(e.path().filename().string());
        return out;
    }
    // A manager whose queue is `entries` (oldest first), as read from an index.
    FPRCacheManager& WithIndex(const std::string& json) {
        // The write comes first because the index is read when the manager is created.
        contenttest::WriteText(DataFile("fpr_cache.idx"), json);
        return FPRCacheManager::instance();
    }
};

// Up to 250 MB gives 2, up to 500 gives 5, up to 1000 gives 10, and above 2000 gives 100. From
// 1001 to 2000 the component's own setting decides: 7 gives 7, and -1 keeps the stored size, here
// 37. Outside that band the setting has no effect, so 1000 MB with -1 is still 10.
TEST_F(FPRCacheManagerTest, CapacityFollowsTheFreeStorageAtEachBandEdge) {
    struct Band {
        std::int64_t freeMB;
        std::int32_t numFPRS2Cache;
        std::int32_t expected;
    };
    // The index holds 37; only the 1001-2000 band with -1 keeps it across a restart.
    const Band bands[] = {
        {0, 10, 2},     {250, 10, 2},    {251, 10, 5},    {500, 10, 5},    {501, 10, 10},
        {1000, 10, 10}, {1001, 10, 10},  {1500, 7, 7},    {2000, 10, 10},  {1001, -1, 37},
        {2000, -1, 37}, {2001, -1, 100}, {6144, 10, 100}, {1000, -1, 10},
    };
    for (const Band& b : bands) {
        engine::Engine run(*clock);
        // Written again in each round, so the stored size is 37 whatever the round before saved.
        contenttest::WriteText(DataFile("fpr_cache.idx"), R"({"fprDeleteArrayQueue":["a"],"maxQueueSize":37})");
        device.SetFreeMB(b.freeMB);
        // Placed in a scene, with its setting given before it wakes.
        run.AddScene("Lobby", [&](engine::Engine& e) {
            e.CreateObject("FPRCacheManager").AddComponent<FPRCacheManager>().numFPRS2Cache = b.numFPRS2Cache;
        });
        run.LoadScene(0);
        run.Step();
        EXPECT_EQ(FPRCacheManager::instance().cache().maxQueueSize, b.expected)
            << b.freeMB << " MB, numFPRS2Cache " << b.numFPRS2Cache;
    }

    // Every enqueue recomputes it; unknown free storage keeps it, with a warning.
    engine::Engine run(*clock);  // the engines above are gone: a new run
    FPRCacheManager& manager = FPRCacheManager::instance();
    // The storage changes only after the manager exists; 400 MB lies in the band that gives 5, and
    // the enqueue alone picks that up.
    device.SetFreeMB(400);
    manager.EnqueueFPR2Delete("x", {});
    EXPECT_EQ(manager.cache().maxQueueSize, 5);
    engine::ScopedLogCapture log;
    device.storage.reset();
    manager.ResizeCacheCapcity();
    EXPECT_EQ(manager.cache().maxQueueSize, 5);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "FPRCacheManager:ResizeCacheCapcity: "));
}

// The three calls queue differently. One experience goes group by group, with the group slug
// before and after its renders. A list goes from the last experience and last group to the first,
// with the slug once in front and the renders still forward. A single group adds its renders only.
// Nothing is merged, so "r8" ends up queued twice, and the 26 entries stay below the capacity of
// 100, so no eviction disturbs the order.
TEST_F(FPRCacheManagerTest, EachEnqueueQueuesInItsOwnOrderAndWritesTheIndexExactly) {
    auto a = MakeVre("expA", {{"g1", {"r1", "r2", "r3"}}, {"g2", {"r4", "r5", "r6"}}});
    auto b = MakeVre("expB", {{"g3", {"r7"}}, {"g4", {"r8", "r9"}}});
    FPRCacheManager& manager = FPRCacheManager::instance();

    manager.EnqueueVRE2Delete(*a, {}, false);
    EXPECT_EQ(Queue(), (std::vector<std::string>{"g1", "r1", "r2", "r3", "g1", "g2", "r4", "r5", "r6", "g2"}));
    EXPECT_EQ(Index(),
              R"({"fprDeleteArrayQueue":["g1","r1","r2","r3","g1","g2","r4","r5","r6","g2"],"maxQueueSize":100})");

    const VreVec both = {a, b};
    manager.EnqueueVRES2Delete(both, {});
    const std::vector<std::string> vres = {"g4", "r8", "r9", "g3", "r7", "g2", "r4",
                                           "r5", "r6", "g1", "r1", "r2", "r3"};
    std::vector<std::string> expected = {"g1", "r1", "r2", "r3", "g1", "g2", "r4", "r5", "r6", "g2"};
    expected.insert(expected.end(), vres.begin(), vres.end());
    EXPECT_EQ(Queue(), expected);

    manager.EnqueueSG2Delete(*(*b->sgs)[1], {});
    manager.EnqueueFPR2Delete("bundle9", {});
    expected.insert(expected.end(), {"r8", "r9", "bundle9"});
    EXPECT_EQ(Queue(), expected);

    // The expected index is joined by hand, with a comma before each entry but the first, so the
    // bytes on disk are compared and not just their meaning.
    std::string written = R"({"fprDeleteArrayQueue":[)";
    for (std::size_t i = 0; i < expected.size(); ++i) written += (i ? ",\"" : "\"") + expected[i] + "\"";
    written += R"(],"maxQueueSize":100})";
    EXPECT_EQ(Index(), written);
    // A finished save leaves no temporary beside the index.
    EXPECT_FALSE(Exists("fpr_cache.idx.tmp"));
}

TEST_F(FPRCacheManagerTest, TheIndexIsReadBackAndABadOneGivesAnEmptyQueueAndOneWarning) {
    {
        FPRCacheManager& manager = FPRCacheManager::instance();
        manager.EnqueueFPR2Delete("keep1", {});
        manager.EnqueueFPR2Delete("keep2", {});
    }
    // Taken from a real save, so the first case proves that the manager can read its own output.
    const std::string saved = Index();

    struct Case {
        const char* name;
        std::optional<std::string> text;  // none: no file
        std::vector<std::string> queue;
    };
    // A fault in one place drops the whole index: the negative size also discards the well-formed
    // entry "a".
    const Case cases[] = {
        {"written index", saved, {"keep1", "keep2"}},
        {"missing", std::nullopt, {}},
        {"empty file", "", {}},
        {"not json", "{\"fprDeleteArrayQueue\":[", {}},
        {"array", "[]", {}},
        {"queue of numbers", R"({"fprDeleteArrayQueue":[1,2],"maxQueueSize":10})", {}},
        {"negative size", R"({"fprDeleteArrayQueue":["a"],"maxQueueSize":-3})", {}},
        {"bad utf-8", "{\"fprDeleteArrayQueue\":[\"\xff\"],\"maxQueueSize\":10}", {}},
    };
    for (const Case& c : cases) {
        engine::Engine fresh(*clock);  // a new run: a new manager reads the file
        // Removing a file that is not there is no error, so this also works right after the case
        // without a file.
        fs::remove(DataFile("fpr_cache.idx"));
        if (c.text) contenttest::WriteText(DataFile("fpr_cache.idx"), *c.text);
        // Opened before the instance call, because the reading and its warning happen there.
        engine::ScopedLogCapture log;
        FPRCacheManager& manager = FPRCacheManager::instance();
        const auto& q = manager.cache().fprDeleteQueue;
        EXPECT_EQ(std::vector<std::string>(q.begin(), q.end()), c.queue) << c.name;
        // This shortcut holds because the only case with entries is the good one; a valid index
        // with an empty queue would need its own expectation.
        const std::size_t warnings = c.queue.empty() ? 1u : 0u;
        EXPECT_EQ(log->Count(engine::LogLevel::Warning), warnings) << c.name;
        if (warnings) {
            EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "FPRCacheManager:Deserialize: ")) << c.name;
        }
    }

    // A temporary a killed save left beside the index goes when the index is read.
    {
        engine::Engine fresh(*clock);
        contenttest::WriteText(DataFile("fpr_cache.idx"), saved);
        // The cut-off text must not be taken for the index: the entries still come from the full
        // file.
        contenttest::WriteText(DataFile("fpr_cache.idx.tmp"), "{\"fprDeleteArrayQ");
        const auto& q = FPRCacheManager::instance().cache().fprDeleteQueue;
        EXPECT_EQ(std::vector<std::string>(q.begin(), q.end()), (std::vector<std::string>{"keep1", "keep2"}));
        EXPECT_FALSE(fs::exists(DataFile("fpr_cache.idx.tmp")));
    }

    // After a missing index the first enqueue writes a valid one.
    engine::Engine fresh(*clock);
    // Removed before the instance call, so the manager starts with an empty queue.
    fs::remove(DataFile("fpr_cache.idx"));
    FPRCacheManager::instance().EnqueueFPR2Delete("first", {});
    EXPECT_EQ(Index(), R"({"fprDeleteArrayQueue":["first"],"maxQueueSize":100})");
}

// Each case evicts one entry and compares the complete folder. An entry works as a name prefix, so
// "abc" takes "abc_ll" and "abc2_rb" but also "abcd_ll", which belongs to a longer slug. With
// "abcd" in use only "abcd_ll" is spared, while with "abc" in use nothing is deleted.
TEST_F(FPRCacheManagerTest, EvictionDeletesByPrefixButSparesTheSystemAndTheListInUse) {
    const std::vector<std::string> cached = {"abc_ll", "abc2_rb", "abc.thumb", "abc.sgthumb", "abcd_ll", "xyz_ll"};
    // "abc_lr.temp" and "abc_rr.tmp" start with the evicted prefix and must still stay, so a
    // matching prefix alone is not enough for deletion.
    const std::vector<std::string> system = {
        "vrcss.dat",      "fpr_cache.idx",     "backup_binding.bak", "bkgdl.che",       "stdl_view.temp",
        "ha_cache.idx",   "za_view_cache.idx", "seg_cache.idx",      "vrcss.dat.tmp",   "fpr_cache.idx.tmp",
        "abc_lr.temp",    "prefs.db",          "prefs.db-journal",   "seg_cache.idx.tmp", "abc_rr.tmp"};

    struct Case {
        const char* name;
        std::vector<std::string> queue;  // evicted from the front once
        VreVec inUse;
        std::vector<std::string> gone;
    };
    // In the duplicate case the front "abc" leaves the queue without deleting, because another
    // "abc" is still waiting and the files stay until that one comes up. "v", "seg" and "prefs"
    // match system files only, so nothing but the protection keeps those files.
    const Case cases[] = {
        {"prefix takes versions, kinds and longer slugs", {"abc"}, {},
         {"abc_ll", "abc2_rb", "abc.thumb", "abc.sgthumb", "abcd_ll"}},
        {"a render of the list in use keeps everything", {"abc"}, {MakeVre("e", {{"g", {"abc"}}})}, {}},
        {"a longer render in use keeps its own files", {"abc"}, {MakeVre("e", {{"g", {"abcd"}}})},
         {"abc_ll", "abc2_rb", "abc.thumb", "abc.sgthumb"}},
        {"a later duplicate decides", {"abc", "x", "abc"}, {}, {}},
        {"prefixes of system files", {"v"}, {}, {}},
        {"prefixes of system files 2", {"seg"}, {}, {}},
        {"prefixes of system files 3", {"prefs"}, {}, {}},
        {"the device record by name", {"vrcss.dat"}, {}, {}},
        {"nothing matches", {"zzz"}, {}, {}},
    };
    for (const Case& c : cases) {
        for (const auto& e : fs::directory_iterator(data.path())) fs::remove_all(e.path());
        Touch(cached);
        Touch(system);
        std::string json = R"({"fprDeleteArrayQueue":[)";
        for (std::size_t i = 0; i < c.queue.size(); ++i) json += (i ? ",\"" : "\"") + c.queue[i] + "\"";
        json += R"(],"maxQueueSize":10})";
        engine::Engine fresh(*clock);
        // Replaces the text Touch gave the index, and must do so before the instance call reads
        // it.
        contenttest::WriteText(DataFile("fpr_cache.idx"), json);
        FPRCacheManager& manager = FPRCacheManager::instance();
        // The start removed a stale temporary of the index; this one stands
        // for a save in flight, which eviction must spare too.
        Touch({"fpr_cache.idx.tmp"});
        manager.DequeueFPR2Delete(c.inUse);
        // Starts from the full set and takes away only what the case names, so an extra deletion
        // fails as surely as a missed one.
        std::set<std::string> expected(cached.begin(), cached.end());
        expected.insert(system.begin(), system.end());
        for (const auto& g : c.gone) expected.erase(g);
        EXPECT_EQ(Files(), expected) << c.name;
        // The entry leaves the queue even when no file was deleted for it.
        EXPECT_EQ(manager.cache().fprDeleteQueue.size(), c.queue.size() - 1) << c.name;
    }
}

// An empty entry is a prefix of every file name, and one with "../" points out of the folder, so
// either could cost far more than one render. They are refused both on the way in and when read
// from an index.
TEST_F(FPRCacheManagerTest, EmptyAndPathLikeEntriesNeverReachTheFolder) {
    Touch({"abc_ll", "vrcss.dat"});
    // Lies beside the data folder, where only a path with ".." could reach it.
    const fs::path outside = data.path().parent_path() / (data.path().filename().string() + "-sibling");
    contenttest::WriteText(outside.string(), "outside");
    device.SetFreeMB(100);  // capacity 2: every enqueue past two evicts
    engine::ScopedLogCapture log;
    FPRCacheManager& manager = FPRCacheManager::instance();
    const std::string sibling = "../" + outside.filename().string();
    // The last name is a single lead byte without its continuation, which is not valid UTF-8.
    for (const std::string& bad : {std::string(), sibling, std::string("."), std::string("a/b"), std::string("\xc3")}) {
        manager.EnqueueFPR2Delete(bad, {});
    }
    EXPECT_TRUE(manager.cache().fprDeleteQueue.empty());
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 1u + 5u);  // the missing index, then one per refusal
    EXPECT_FALSE(Exists("fpr_cache.idx"));                      // nothing queued, nothing saved

    // Entries an older index holds are refused when they come up for eviction.
    engine::Engine fresh(*clock);
    contenttest::WriteText(DataFile("fpr_cache.idx"),
                           R"({"fprDeleteArrayQueue":["","x","../)" + outside.filename().string() +
                               R"("],"maxQueueSize":10})");
    FPRCacheManager& reread = FPRCacheManager::instance();
    // Opened after the index has been read, so only warnings from the evictions are counted.
    engine::ScopedLogCapture log2;
    reread.DequeueFPR2Delete({});
    reread.DequeueFPR2Delete({});
    reread.DequeueFPR2Delete({});
    // Three evictions give two warnings: "x" is well formed and merely matches no file.
    EXPECT_EQ(log2->Count(engine::LogLevel::Warning), 2u);
    EXPECT_TRUE(Exists("abc_ll"));
    EXPECT_TRUE(Exists("vrcss.dat"));
    EXPECT_TRUE(fs::exists(outside));
    // The file is not in the data folder, so the test removes it itself.
    fs::remove(outside);
}

// A single enqueue evicts one entry even if the queue is further over, while enqueuing an
// experience evicts until the capacity is met. After a drop in capacity, single enqueues therefore
// do not shrink the queue at once.
TEST_F(FPRCacheManagerTest, OverCapacityEvictsTheOldestAndAnEnqueueOfOneEvictsOne) {
    Touch({"old1_ll", "old2_ll", "old3_ll", "new_ll"});
    device.SetFreeMB(300);  // capacity 5
    FPRCacheManager& manager = WithIndex(
        R"({"fprDeleteArrayQueue":["old1","old2","old3","q4","q5","q6","q7"],"maxQueueSize":5})");
    manager.EnqueueFPR2Delete("new", {});  // 8 entries: one eviction, still two over
    EXPECT_EQ(Queue(), (std::vector<std::string>{"old2", "old3", "q4", "q5", "q6", "q7", "new"}));
    EXPECT_FALSE(Exists("old1_ll"));
    EXPECT_TRUE(Exists("old2_ll"));

    auto vre = MakeVre("e", {{"g", {"n1", "n2"}}});
    // Adds g, n1, n2 and g to the seven left, 11 in all. Six are evicted, old2 to q7, which leaves
    // five with "new" as the oldest, its file untouched.
    manager.EnqueueVRE2Delete(*vre, {}, false);  // 11 entries: evicts down to the capacity
    EXPECT_EQ(Queue(), (std::vector<std::string>{"new", "g", "n1", "n2", "g"}));
    EXPECT_FALSE(Exists("old2_ll"));
    EXPECT_FALSE(Exists("old3_ll"));
    EXPECT_TRUE(Exists("new_ll"));
}

TEST_F(FPRCacheManagerTest, SideFilesOfAnExperienceGoAtOnce) {
    auto vre = MakeVre("exp1", {{"g", {"r"}}});
    vre->logoSlug = "https://logos.example/exp1.png";
    vre->floorplans = content::MakeArray<content::Floorplan>(1);
    (*vre->floorplans)[0].slug = "plan1";
    vre->imageAssets = content::MakeArray<content::ImageAsset>(1);
    (*vre->imageAssets)[0].slug = "img1";
    vre->audioAssets = content::MakeArray<content::AudioAsset>(2);
    (*vre->audioAssets)[0].slug = "aud1";
    (*vre->audioAssets)[0].assetVer = 3;
    (*vre->audioAssets)[1].slug = "aud2";
    vre->videoAssets = content::MakeArray<content::VideoAsset>(1);
    (*vre->videoAssets)[0].slug = "vid1";
    // An asset version is appended straight to the slug: "aud1" with version 3 gives "aud13.ahs",
    // while "aud2" has none set and gives "aud2.ahs".
    const std::vector<std::string> side = {"exp1.logo", "plan1.fp", "img1.ia", "aud13.ahs", "aud2.ahs", "vid1.vab"};
    Touch(side);
    Touch({"r_ll"});

    FPRCacheManager& manager = FPRCacheManager::instance();
    manager.EnqueueVRE2Delete(*vre, {}, false);
    for (const auto& f : side) EXPECT_TRUE(Exists(f)) << f;
    // The last argument decides: false above only queued the renders and left these files alone,
    // true deletes them during the call.
    manager.EnqueueVRE2Delete(*vre, {}, true);
    for (const auto& f : side) EXPECT_FALSE(Exists(f)) << f;
    EXPECT_TRUE(Exists("r_ll"));  // renders wait for eviction

    // The drop of the whole record deletes logos and floorplans.
    Touch({"exp1.logo", "plan1.fp", "img1.ia"});
    const VreVec all = {vre};
    // The list form takes fewer kinds of side file than the flag above: the image asset stays.
    manager.EnqueueVRES2Delete(all, {});
    EXPECT_FALSE(Exists("exp1.logo"));
    EXPECT_FALSE(Exists("plan1.fp"));
    EXPECT_TRUE(Exists("img1.ia"));

    engine::ScopedLogCapture log;
    const std::string sibling = data.path().filename().string() + "-outside";
    const fs::path outside = data.path().parent_path() / sibling;
    contenttest::WriteText(outside.string(), "outside");
    // A name that leads out of the folder is refused even for a forced delete: the file stays and
    // the warning carries the name as given.
    manager.ForceDelete("../" + sibling);
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "Force Delete: ../" + sibling));
    fs::remove(outside);
}

TEST_F(FPRCacheManagerTest, AnIndexThatCannotBeWrittenIsAnErrorForTheCaller) {
    FPRCacheManager& manager = FPRCacheManager::instance();
    // Changed only once the manager exists, so reading the index is not affected and the save is
    // what fails.
    manager.FPR_CM_SAVE_PATH = "/no-such-folder/fpr_cache.idx";
    // The failure is not swallowed, so code that enqueues has to be ready for an exception.
    EXPECT_THROW(manager.EnqueueFPR2Delete("a", {}), std::runtime_error);
}

TEST_F(FPRCacheManagerTest, TheIndexIsKeptAcrossSceneLoads) {
    engine.AddScene("Lobby", [](engine::Engine& e) { e.CreateObject("LobbyRoot"); });
    engine.AddScene("Standalone", [](engine::Engine& e) { e.CreateObject("StandaloneRoot"); });
    engine.LoadScene(0);
    Frame();
    FPRCacheManager& manager = FPRCacheManager::instance();
    engine.LoadScene(1);
    Frame();
    // Compares addresses: the very same object must survive the scene change, not an equal one
    // rebuilt from the index.
    EXPECT_EQ(&FPRCacheManager::instance(), &manager);
}

}  // namespace
