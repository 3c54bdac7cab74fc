#include "devtools/SampleDownloads.h"

#include <filesystem>
#include <fstream>

#include "DevtoolsFixture.h"
#include "content/DownloadManager.h"
#include "platform/AudioSource.h"
#include "platform/VideoPlayer.h"
#include "support/MediaTestFiles.h"
#include "viewer/VREMaster.h"

using Reply = testsupport::LocalHttpServer::Reply;
using testsupport::MediaTestFiles;

namespace {

class SampleDownloadsTest : public devtoolstest::DevtoolsTest {
protected:
    SampleDownloadsTest() {
        engine.AddScene("First", [](engine::Engine&) {});
        engine.AddScene("Second", [](engine::Engine&) {});
        engine.LoadScene(0);
        Frame();
        server.Route("GET", "/files/s/kz2q8vdt0x3ib1c/TEST_BG_5.ktx", Reply{200, {}, "KTX bytes"});
    }
    ~SampleDownloadsTest() override { content::DownloadManager::instance().Dispose(); }

    devtools::TestDownloadManager& Download() {
        auto& d = engine.CreateObject("TestDownloads").AddComponent<devtools::TestDownloadManager>();
        d.path = server.url("/files/");
        return d;
    }
    bool InSecondScene() const { return engine.activeSceneIndex() == 1; }
};

TEST_F(SampleDownloadsTest, FetchesTheTestFileThenChangesSceneAndGoes) {
    Download();
    ASSERT_TRUE(RunUntil([&] { return InSecondScene(); }));
    EXPECT_EQ(IndexOf("TestDownloadManager: Preloading assets"), 0);
    EXPECT_EQ(server.requests().front().query, "dl=1");
    std::ifstream in(data.file("TEST_BG_5.ktx"));
    std::string stored((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(stored, "KTX bytes");
    Frame();
    EXPECT_EQ(engine.Find("TestDownloads"), nullptr);
    // Its handlers went with it: a later finish changes nothing.
    content::DownloadManager::instance().OnFinish.Raise();
    Frame();
    EXPECT_TRUE(InSecondScene());
}

TEST_F(SampleDownloadsTest, CachedFileAndEmptyListStillFinish) {
    {
        std::ofstream(data.file("TEST_BG_5.ktx")) << "cached";
    }
    Download();
    ASSERT_TRUE(RunUntil([&] { return InSecondScene(); }));
    EXPECT_EQ(server.requestCount(), 0u) << "a cached file is not fetched again";

    engine.LoadScene(0);
    Frame();
    auto& empty = Download();
    empty.filenames.clear();
    Frame();
    Frame();
    EXPECT_TRUE(InSecondScene()) << "an idle queue with nothing to do finishes at once";
}

TEST_F(SampleDownloadsTest, WaitsForWhatOthersQueued) {
    server.Route("GET", "/other.bin", Reply{200, {}, "0123456789", "application/octet-stream", {}, {}, false, 4});
    auto& queue = content::DownloadManager::instance();
    queue.Push(content::DownloadManager::Request(server.url("/other.bin"), "other.bin", nullptr));
    queue.Excute();
    Download();
    ASSERT_TRUE(RunUntil([&] { return server.requestCount("/other.bin") == 1; }));
    Frames(20);
    EXPECT_FALSE(InSecondScene());
    server.ReleaseStalls();
    ASSERT_TRUE(RunUntil([&] { return InSecondScene(); }));
    EXPECT_TRUE(std::filesystem::exists(data.file("other.bin")));
    EXPECT_TRUE(std::filesystem::exists(data.file("TEST_BG_5.ktx")));
}

TEST_F(SampleDownloadsTest, RenderDemoRevealsItsObjectOnceShown) {
    auto& catalogue = engine.CreateObject("_Scripts").AddComponent<viewer::VREMaster>();
    // Only its flags matter here; its own frames would move them.
    catalogue.SetEnabled(false);
    auto& hs1 = engine.CreateObject("hs1");
    hs1.SetActive(false);
    auto& demo = engine.CreateObject("demo").AddComponent<devtools::DemoAudspots>();
    demo.hs1 = &hs1;
    EXPECT_EQ(demo.vreMaster.get(), &catalogue) << "found on creation";
    Frames(3);
    EXPECT_FALSE(hs1.activeSelf());
    catalogue.isLoading = true;
    catalogue.hasLoaded = true;
    Frame();
    EXPECT_FALSE(hs1.activeSelf()) << "not while a load is pending";
    catalogue.isLoading = false;
    Frame();
    EXPECT_TRUE(hs1.activeSelf());
    EXPECT_TRUE(demo.initialized);
    catalogue.hasLoaded = false;
    hs1.SetActive(false);
    catalogue.hasLoaded = true;
    Frames(2);
    EXPECT_FALSE(hs1.activeSelf()) << "once only";
}

TEST_F(SampleDownloadsTest, RenderDemoWithoutCatalogueWaitsQuietly) {
    auto& demo = engine.CreateObject("demo").AddComponent<devtools::DemoAudspots>();
    Frames(3);
    EXPECT_FALSE(demo.initialized);
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 0u);
}

class VideoSampleTest : public devtoolstest::DevtoolsTest {
protected:
    void SetUp() override {
        if (!MediaTestFiles::FfmpegAvailable()) GTEST_SKIP() << "no ffmpeg";
        testsupport::VideoSpec spec;
        spec.seconds = 3.0;
        std::string error;
        ASSERT_TRUE(MediaTestFiles::MakeVideo(media.file("clip.mp4"), spec, error)) << error;
        auto& o = engine.CreateObject("video");
        player = &o.AddComponent<platform::VideoPlayer>();
        player->SetWaitForFrames(true);
        source = &o.AddComponent<platform::AudioSource>();
        tester = &o.AddComponent<devtools::TestBundledVideoPlayer>();
        Frame();
    }
    testsupport::TempDir media;
    platform::VideoPlayer* player = nullptr;
    platform::AudioSource* source = nullptr;
    devtools::TestBundledVideoPlayer* tester = nullptr;
};

TEST_F(VideoSampleTest, PackageLoaderPreparesTheFirstClipWithoutPlaying) {
    std::string error;
    ASSERT_TRUE(MediaTestFiles::MakeZip(data.file("sample.vab"),
                                        {{"notes/readme.txt", "", "hello"}, {"clips/tour.mp4", media.file("clip.mp4"), ""},
                                         {"clips/second.mp4", media.file("clip.mp4"), ""}},
                                        error))
        << error;
    EXPECT_EQ(tester->vp.get(), player);
    EXPECT_EQ(tester->audSource.get(), source);
    tester->StartCoroutine(tester->LoadSceneFromAB());
    For(2.9);
    EXPECT_FALSE(log->Contains("APPL DATA PATH"));
    For(0.2);
    EXPECT_GE(IndexOf("APPL DATA PATH : " + data.str()), 0);
    EXPECT_GE(IndexOf("tour.mp4"), 0);
    EXPECT_EQ(IndexOf("clips/second.mp4"), -1) << "the search stops at the first clip";
    EXPECT_GE(IndexOf("ClIP LOADED!"), 0);
    ASSERT_TRUE(player->clip());
    EXPECT_EQ(player->GetTargetAudioSource(0), source);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoSampleTest, PackageLoaderWithoutAClip) {
    std::string error;
    ASSERT_TRUE(MediaTestFiles::MakeZip(data.file("sample.vab"), {{"notes/readme.txt", "", "hello"}}, error)) << error;
    tester->StartCoroutine(tester->LoadSceneFromAB());
    For(3.1);
    EXPECT_EQ(CountOf("UHOH!"), 1u);
    tester->packageFile = "../escape.vab";
    tester->StartCoroutine(tester->LoadSceneFromAB());
    For(3.1);
    EXPECT_EQ(CountOf("UHOH!"), 2u) << "a package name that is not one file name is not opened";
}

TEST_F(VideoSampleTest, TapsPlayThenJumpToTheMiddle) {
    std::filesystem::copy_file(media.file("clip.mp4"), data.file("Asteroids 2160p_3dv.mp4"));
    tester->StartCoroutine(tester->LoadSceneFromVid());
    For(3.1);
    ASSERT_TRUE(player->clip());
    EXPECT_FALSE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying()) << "neither prepared nor started";
    Press(platform::Key::MousePrimary);
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(RunUntil([&] { return player->frameCount() > 0 && player->frame() >= 0; }));
    For(2.2, 0.05);
    ASSERT_GT(player->frame(), player->frameCount() / 2) << "past the middle";
    Press(platform::Key::MousePrimary);
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(RunUntil([&] { return player->frame() <= player->frameCount() / 2 + 1; }));
    EXPECT_GE(player->frame(), player->frameCount() / 2);
}

}  // namespace
