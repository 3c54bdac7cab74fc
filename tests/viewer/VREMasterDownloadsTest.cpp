#include <gtest/gtest.h>

#include "viewer/VREMaster.h"
#include "viewer/ViewerFixture.h"

namespace viewertest {
namespace {

using Names = std::vector<std::string>;

// Face files in the order the queue takes them.
Names Faces(const std::string& stem) {
    Names out;
    for (const char* s : {"_lr", "_ll", "_lu", "_ld", "_lf", "_lb", "_rr", "_rl", "_ru", "_rd", "_rf", "_rb"}) {
        out.push_back(stem + s);
    }
    return out;
}

Names Join(std::initializer_list<Names> parts) {
    Names out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class DownloadOrderTest : public ViewerTest {
protected:
    // A published experience with a cube render, a video render, a render that
    // has no signed addresses, and one asset of every kind; an unpublished one
    // with an image asset; a built-in one.
    void SetUp() override {
        published = Experience("pub", {Group("pub-g0", {CubeRender("cube"), VideoRender("video")}),
                                       Group("pub-g1", {CubeRender("unsigned")})});
        (*(*published->sgs)[1]->fprs)[0]->ll_signed_url.clear();
        (*(*published->sgs)[0]->fprs)[0]->assetVer = 3;  // its files carry the version
        published->logoSlug = "http://cdn/pub/logo.png";
        published->audioAssets = content::MakeArray<content::AudioAsset>(1);
        (*published->audioAssets)[0].slug = std::string("voice");
        (*published->audioAssets)[0].url = std::string("http://cdn/voice.mp3");
        (*published->audioAssets)[0].assetVer = 2;
        published->floorplans = content::MakeArray<content::Floorplan>(1);
        (*published->floorplans)[0].slug = std::string("plan");
        (*published->floorplans)[0].psource = std::string("http://cdn/plan.png");
        published->imageAssets = content::MakeArray<content::ImageAsset>(1);
        (*published->imageAssets)[0].slug = std::string("photo");
        (*published->imageAssets)[0].psource = std::string("http://cdn/photo.jpg");
        published->videoAssets = content::MakeArray<content::VideoAsset>(2);
        (*published->videoAssets)[0].slug = std::string("streamed");
        (*published->videoAssets)[0].yt_url = std::string("https://video.site/watch?v=1");
        (*published->videoAssets)[1].slug = std::string("clip");
        (*published->videoAssets)[1].psource = std::string("http://cdn/clip.vab");

        unpublished = Experience("draft", {Group("draft-g0", {CubeRender("draft-r")})});
        unpublished->status = std::string("draft");
        unpublished->imageAssets = content::MakeArray<content::ImageAsset>(1);
        (*unpublished->imageAssets)[0].slug = std::string("draft-photo");
        unpublished->logoSlug = "http://cdn/draft/logo.png";

        bundled = Experience("builtin", {Group("builtin-g0", {CubeRender("builtin-r")})});
        bundled->isBundled = true;
        (*(*bundled->sgs)[0]->fprs)[0]->ll_signed_url.clear();

        lobby = CubeRender("lobby-b");
        lobby->assetVer = 2;
    }

    viewer::VREMaster& Start() {
        viewer::VREMaster& vm = MakeCatalogue(List({published, unpublished, bundled}));
        vm.brandedLobby = lobby;
        return vm;
    }

    std::shared_ptr<content::VRE> published, unpublished, bundled;
    std::shared_ptr<content::FPRV2> lobby;
};

TEST_F(DownloadOrderTest, EveryFileInTheOrderOfTheRunsWithItsMarks) {
    viewer::VREMaster& vm = Start();
    vm.QueueFPRThumbDownload();
    EXPECT_TRUE(vm.IsDownloading());
    EXPECT_EQ(vm.DownloadQueueIdx(), -1);
    // Thumbnails and logos of what is published and not built in.
    EXPECT_EQ(queue->Names(), (Names{"cube3.thumb", "pub.logo"}));
    EXPECT_EQ(queue->all[0].url, "http://cdn/cube/thumb.jpg");
    EXPECT_EQ(queue->all[1].url, "http://cdn/pub/logo.png");
    EXPECT_EQ(queue->excutes, 1);

    engine::ScopedLogCapture log;
    queue->FinishRun();
    // The lobby faces wait for the first experience's run, which starts the queue.
    EXPECT_EQ(vm.DownloadQueueIdx(), 0);
    EXPECT_EQ(vm.DownloadQueueSlug(), "pub");
    EXPECT_EQ(queue->Names(2), Join({Faces("lobby-b2"), Faces("cube3"),
                                     Names{"cube3.sgthumb", "video.vab", "video.sgthumb", "voice2.ahs", "plan.fp",
                                           "photo.ia", "clip.vab"}}));
    EXPECT_EQ(queue->all[2].url, lobby->lr_signed_url);
    EXPECT_EQ(queue->all[14].url, (*(*published->sgs)[0]->fprs)[0]->lr_signed_url);
    EXPECT_EQ(queue->excutes, 2);

    queue->FinishRun();
    // Two of three renders came: not loaded; the branded lobby is complete.
    EXPECT_NEAR(published->loadProgress, 12 * 0.0834f + 1.0f, 1e-4f);
    EXPECT_FALSE(published->isLoaded);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "Some FPRs @ VRE 0 failed to download/cache"));
    EXPECT_NEAR(vm.lobbyLoadProgress, 1.0008f, 1e-4f);
    EXPECT_TRUE(lobby->hasLoaded);
    // The unpublished one gets its assets only.
    EXPECT_EQ(vm.DownloadQueueSlug(), "draft");
    EXPECT_EQ(queue->Names(queue->all.size() - 1), (Names{"draft-photo.ia"}));

    queue->FinishRun();
    EXPECT_FALSE(unpublished->isLoaded);
    EXPECT_EQ(vm.DownloadQueueSlug(), "builtin");
    queue->FinishRun();
    EXPECT_TRUE(bundled->isLoaded);  // built in: loaded without files
    EXPECT_FALSE(vm.IsDownloading());
    EXPECT_FALSE(queue->running);
}

TEST_F(DownloadOrderTest, AnEmptyEntryDoesNotStallTheRuns) {
    viewer::VREMaster& vm = MakeCatalogue(List({published, nullptr, bundled}));
    vm.QueueFPRThumbDownload();
    engine::ScopedLogCapture log;
    queue->FinishAll();
    EXPECT_FALSE(vm.IsDownloading());
    EXPECT_EQ(vm.DownloadQueueSlug(), "builtin");
    EXPECT_TRUE(bundled->isLoaded);
}

TEST_F(DownloadOrderTest, ACompleteExperienceIsMarkedLoaded) {
    auto full = GridExperience("full", 2, 2);
    viewer::VREMaster& vm = MakeCatalogue(List({full}));
    vm.QueueFPRThumbDownload();
    queue->FinishAll();
    EXPECT_NEAR(full->DownloadProgress(), 1.0f, 1e-6f);
    EXPECT_TRUE(full->isLoaded);
    EXPECT_FALSE(vm.IsDownloading());
}

TEST_F(DownloadOrderTest, AFailedFileLeavesItsExperienceUnloadedAndIsReported) {
    auto full = GridExperience("full", 1, 1);
    viewer::VREMaster& vm = MakeCatalogue(List({full}));
    queue->failing.insert("full-g0-r0_rb");
    engine::ScopedLogCapture log;
    vm.QueueFPRThumbDownload();
    queue->FinishAll();
    EXPECT_FALSE(full->isLoaded);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "VREMaster:OnDownloadError: DownloadManager: Error: full-g0-r0_rb"));
    const auto events = tracker->Named("OnDownloadError: DownloadManager: Error: full-g0-r0_rb | 404 Not Foundhttp://cdn/full-g0-r0/face_rb.jpg");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].properties["category"], "DEBUG_EXCEPTION");
    EXPECT_EQ(events[0].properties["label"], "EXCEPTION");
    EXPECT_EQ(events[0].properties["value"], 0);
}

TEST_F(DownloadOrderTest, ASecondRequestDuringARunFlushesAndRestartsAfterTheFileInTransfer) {
    viewer::VREMaster& vm = Start();
    vm.QueueFPRThumbDownload();
    queue->FinishRun();  // into the first experience's run
    ASSERT_EQ(vm.DownloadQueueIdx(), 0);
    vm.QueueFPRThumbDownload();
    EXPECT_EQ(queue->flushes, 1);
    EXPECT_TRUE(vm.isQueueFlushed);
    EXPECT_TRUE(queue->pending.empty());
    const std::size_t before = queue->all.size();
    // The file in transfer completed before the flush; the queue then ends,
    // with the experience cut short but nothing failed.
    engine::ScopedLogCapture log;
    queue->FinishRun();
    EXPECT_FALSE(published->isLoaded);
    EXPECT_FALSE(log->Contains("failed to download/cache"));
    EXPECT_FALSE(vm.isQueueFlushed);
    EXPECT_EQ(vm.DownloadQueueIdx(), -1);  // the order restarted with the thumbnail run
    EXPECT_EQ(queue->Names(before), (Names{"cube3.thumb", "pub.logo"}));
    EXPECT_TRUE(vm.IsDownloading());
}

TEST_F(DownloadOrderTest, AnEmptyListEndsAtOnceAndQueuesTheLobbyFacesForTheNextRun) {
    viewer::VREMaster& vm = MakeCatalogue(List({}));
    vm.brandedLobby = lobby;
    vm.isRetrievingShowcase = true;  // keep the showcase fetch out of this test
    vm.QueueFPRThumbDownload();
    EXPECT_TRUE(queue->all.empty());
    queue->FinishRun();
    EXPECT_FALSE(vm.IsDownloading());
    EXPECT_EQ(queue->Names(), Faces("lobby-b2"));
    EXPECT_EQ(queue->excutes, 1);  // not started by the lobby faces
}

TEST_F(DownloadOrderTest, ACallbackForAnIndexBeyondAShorterListIsReportedAndAddsNothing) {
    auto a = GridExperience("a", 1, 1);
    auto b = Experience("b", {Group("b-g0", {CubeRender("b-r"), VideoRender("b-v")})});
    viewer::VREMaster& vm = MakeCatalogue(List({a, b}));
    vm.QueueFPRThumbDownload();
    queue->FinishRun();
    queue->FinishRun();  // a done; b's run queued
    ASSERT_EQ(vm.DownloadQueueIdx(), 1);
    vm.vres = List({a});  // a merge replaced the list by a shorter one
    engine::ScopedLogCapture log;
    queue->FinishRun();
    EXPECT_EQ(tracker->Named("VRE_ZERO").size(), 12u);  // the faces report; the bundle does not
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "DELEGATE CALLBACK ERROR: 1/1"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "1 | 1 Something went wrong..."));
    EXPECT_FALSE(vm.IsDownloading());
    EXPECT_FLOAT_EQ(b->loadProgress, 0.0f);
}

TEST_F(DownloadOrderTest, ASingleRunQueuesOnlyRenderFilesAndIsIgnoredWhileAnotherRuns) {
    viewer::VREMaster& vm = Start();
    vm.QueueSingleBackgroundFPRDownload(0);
    EXPECT_TRUE(vm.isSingleQueuedVRE);
    EXPECT_EQ(vm.DownloadQueueSlug(), "pub");
    EXPECT_EQ(queue->Names(), Join({Faces("cube3"), Names{"video.vab"}}));
    const std::size_t pushed = queue->all.size();
    vm.QueueSingleBackgroundFPRDownload(1);  // ignored: a run is going
    EXPECT_EQ(queue->all.size(), pushed);
    queue->FinishRun();
    EXPECT_FALSE(vm.IsDownloading());
    EXPECT_FALSE(vm.isSingleQueuedVRE);
    EXPECT_EQ(queue->excutes, 1);  // no further run follows a single one
}

}  // namespace
}  // namespace viewertest
