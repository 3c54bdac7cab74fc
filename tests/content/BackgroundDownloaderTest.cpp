/*
 * Drives the background downloader the way the platform side does, by posting a message to its
 * object by name, and watches the data folder, the cache index and the log. The call starts a
 * two-second wait; then the names in bkgdl.che are queued for deletion in the FPR cache and the
 * list file is removed. Two scenes each supply a fake master whose experience list tells the cache
 * what is in use. Free space is set so that the queue holds two entries, which lets a third force
 * an eviction.
 */
#include "content/BackgroundDownloader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/FPRCacheManager.h"
#include "engine/Debug.h"
#include "RuntimeFixture.h"

using content::BackgroundDownloader;
using content::FPRCacheManager;
using content::VreListHolder;

namespace {

// Stands in for the lobby's or the standalone viewer's state machine.
class FakeMaster : public engine::Component, public VreListHolder {
public:
    FakeMaster(SceneKind kind, std::vector<std::shared_ptr<content::VRE>> vres) : kind_(kind), vres_(std::move(vres)) {}
    SceneKind VreListScene() const override { return kind_; }
    std::span<const std::shared_ptr<content::VRE>> VresInUse() const override { return vres_; }

private:
    SceneKind kind_;
    std::vector<std::shared_ptr<content::VRE>> vres_;
};

class BackgroundDownloaderTest : public contenttest::RuntimeTest {
protected:
    BackgroundDownloaderTest() {
        device.SetFreeMB(100);  // capacity 2
        // Scenes are numbered in the order they are added: 0 is the lobby, 1 the standalone
        // viewer. withMasters is read when a scene loads, so a test has to change it before Start.
        engine.AddScene("MainLobby", [this](engine::Engine& e) {
            e.CreateObject("BackgroundDownloader").AddComponent<BackgroundDownloader>();
            if (withMasters) {
                e.CreateObject("SceneMaster").AddComponent<FakeMaster>(
                    VreListHolder::SceneKind::Lobby,
                    std::vector{contenttest::MakeVre("lobbyExp", {{"lg", {"keepL"}}})});
            }
        });
        engine.AddScene("StandaloneViewer", [this](engine::Engine& e) {
            if (withMasters) {
                e.CreateObject("StdlViewMaster").AddComponent<FakeMaster>(
                    VreListHolder::SceneKind::Standalone,
                    std::vector{contenttest::MakeVre("stdlExp", {{"sg", {"keepS"}}})});
            }
        });
    }

    void Start(int scene = 0) {
        engine.LoadScene(scene);
        Frame();
    }
    // The Java side's call, by object and method name.
    void Call() { engine.inbox().Post("BackgroundDownloader", "QueueDeletionCache"); }
    // Returns a copy, so a result stays valid after the cache manager is destroyed or its queue
    // changes.
    std::vector<std::string> Queue() const {
        const auto& q = FPRCacheManager::instance().cache().fprDeleteQueue;
        return {q.begin(), q.end()};
    }

    bool withMasters = true;
};

TEST_F(BackgroundDownloaderTest, ItemsAreQueuedTwoSecondsAfterTheCallAndTheListIsDeleted) {
    Start();
    contenttest::WriteText(DataFile("bkgdl.che"), "a,b");
    engine::ScopedLogCapture log;
    Call();
    Frame();     // delivered: the routine waits 2 s
    Frames(98);  // 1.96 s
    EXPECT_TRUE(Exists("bkgdl.che"));
    EXPECT_FALSE(Exists("fpr_cache.idx"));
    // Three more frames of 20 ms bring the wait to 2.02 s, just past the two seconds.
    Frames(3);
    EXPECT_FALSE(Exists("bkgdl.che"));
    EXPECT_EQ(Queue(), (std::vector<std::string>{"a", "b"}));
    // Two entries fit the capacity of 2, so both stay queued and nothing is evicted.
    EXPECT_EQ(contenttest::ReadText(DataFile("fpr_cache.idx")),
              R"({"fprDeleteArrayQueue":["a","b"],"maxQueueSize":2})");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Log, "QUEUE_DELETION_CACHE a"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Log, "QUEUE_DELETION_CACHE b"));
}

TEST_F(BackgroundDownloaderTest, EmptyItemsDeleteNothing) {
    Start();
    contenttest::WriteText(DataFile("keep_ll"), "x");
    contenttest::WriteText(DataFile("vrcss.dat"), "record");
    // Split at the commas this gives an empty item, "a" and another empty item. Eviction finds
    // files by the start of their names, and an empty name starts them all, so keep_ll and
    // vrcss.dat show that the empty items were refused.
    contenttest::WriteText(DataFile("bkgdl.che"), ",a,");
    engine::ScopedLogCapture log;
    Call();
    Frames(105);
    EXPECT_EQ(Queue(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 2u + 1u);  // two refusals and the first run's missing index
    EXPECT_TRUE(Exists("keep_ll"));
    EXPECT_TRUE(Exists("vrcss.dat"));
    EXPECT_FALSE(Exists("bkgdl.che"));
}

TEST_F(BackgroundDownloaderTest, WithoutAListItWaitsAndDoesNothing) {
    Start();
    engine::ScopedLogCapture log;
    Call();
    // Three seconds, well past the two-second wait, so the routine has had its chance to act.
    Frames(150);
    EXPECT_FALSE(Exists("fpr_cache.idx"));
    EXPECT_FALSE(log->Contains("QUEUE_DELETION_CACHE"));
}

// The queue holds two entries (its capacity); one more evicts "keepS". Whether its
// files stay shows which experience list was passed as the list in use.
TEST_F(BackgroundDownloaderTest, TheActiveScenesListIsTheOneKept) {
    struct Case {
        int scene;
        bool keeps;
    };
    // The downloader lives in the lobby and is kept; the lobby's second load makes a second one.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{0, false}, Case{1, true}}) {
        Start(c.scene);
        EXPECT_EQ(engine.FindObjectsOfType<BackgroundDownloader>().size(), 1u) << "scene " << c.scene;
        // A fresh cache index that reads this case's file.
        if (engine::SceneObject* old = engine.Find("FPRCacheManager")) engine.DestroyImmediate(*old);
        // Written after the old manager is gone and before the call needs a new one, because a
        // manager takes its queue from this file when it is made.
        contenttest::WriteText(DataFile("fpr_cache.idx"), R"({"fprDeleteArrayQueue":["keepS","x"],"maxQueueSize":2})");
        contenttest::WriteText(DataFile("keepS_ll"), "face");
        contenttest::WriteText(DataFile("bkgdl.che"), "y");
        Call();
        Frames(105);
        EXPECT_EQ(Exists("keepS_ll"), c.keeps) << "scene " << c.scene;
        EXPECT_EQ(Queue(), (std::vector<std::string>{"x", "y"})) << "scene " << c.scene;
    }
}

TEST_F(BackgroundDownloaderTest, WithNeitherMasterTheListIsStillConsumed) {
    withMasters = false;
    Start();
    contenttest::WriteText(DataFile("bkgdl.che"), "a,b");
    engine::ScopedLogCapture log;
    Call();
    Frames(105);
    EXPECT_FALSE(Exists("bkgdl.che"));
    // The items are logged and the list file is removed, but with no experience list to hand over
    // nothing reaches the cache, so no index is written.
    EXPECT_FALSE(Exists("fpr_cache.idx"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Log, "QUEUE_DELETION_CACHE b"));
}

}  // namespace
