/*
 * Takes a hotspot video player from start-up through loading, playing and closing, and checks the
 * overlays, panels, log and playback at each stage. MakeSpot builds the player; OpenPackage loads
 * a clip from a package file, OpenStream loads one through a watch address that a scripted
 * resolver answers, and Close leaves the spot. Holding and releasing the resolver decides when an
 * answer arrives, which lets tests close the spot while a load is still pending. A local HTTP
 * server delivers the one stream that is meant to play. Several tests reuse a single player for
 * case after case, so Close has to leave it ready for the next opening.
 */
#include "viewer/VideoHotspotPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "MediaFixture.h"
#include "engine/Debug.h"
#include "engine/Text.h"
#include "support/LocalHttpServer.h"

namespace {

using mediaviewertest::MediaLibrary;
using mediaviewertest::MediaViewerTest;
using mediaviewertest::VideoLayout;
using mediaviewertest::VideoRig;
using platform::StreamFormat;
using platform::StreamManifest;
using viewer::VideoHotspotPlayer;

// An empty component on which the tests start the loading coroutines, so that these don't depend
// on the spot's own object being active.
class Runner : public engine::Component {};

// Binary mode keeps the video bytes unchanged. A file that cannot be opened gives an empty string,
// not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One snapshot of the three overlays, so a single comparison covers them and a failure prints them
// together. Alphas are compared exactly, which is why the expected values are written as floats
// such as 0.01f.
struct Overlays {
    float play, na, loading;
    bool playTakesPointer;
    friend bool operator==(const Overlays&, const Overlays&) = default;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the same
// namespace as Overlays.
std::ostream& operator<<(std::ostream& os, const Overlays& o) {
    return os << "{play " << o.play << (o.playTakesPointer ? " (pointer)" : "") << ", n/a " << o.na << ", loading "
              << o.loading << "}";
}

class VideoHotspotPlayerTest : public MediaViewerTest {
protected:
    // Serves as the key under which a test scripts the resolver's answer; the video itself comes
    // from the address in that answer.
    static constexpr const char* kWatch = "https://videos.example/watch?v=abc";

    Runner& runner = engine.CreateObject("Runner").AddComponent<Runner>();
    testsupport::LocalHttpServer server;
    engine::Handle<VideoHotspotPlayer> spot;
    engine::Handle<platform::VideoPlayer> video;
    std::vector<engine::Handle<engine::SceneObject>> panels;
    engine::Handle<engine::Text> progress;
    engine::Handle<engine::CanvasGroup> cgPlay, cgNA, cgLoading;

    // The clip is read into memory once per test and served whole. The route exists before any
    // test body runs, so a manifest may name it at once.
    VideoHotspotPlayerTest() {
        server.Route("GET", "/clip.mp4",
                     testsupport::LocalHttpServer::Reply{.body = ReadAll(MediaLibrary::Video(VideoLayout::Mono, 3.0)),
                                                         .contentType = "video/mp4"});
    }

    // The spot player as the panel's scene builds it, started (hidden) by one frame.
    VideoHotspotPlayer& MakeSpot(engine::SceneObject* parent = nullptr) {
        engine::SceneObject& object = engine.CreateObject("VideoSpotPlayer", parent);
        // Inactive while it is being wired, so that activation below finds the video player,
        // panels and overlays already assigned.
        object.SetActive(false);
        auto& player = object.AddComponent<VideoHotspotPlayer>();
        engine::SceneObject& screen = engine.CreateObject("Screen", &object);
        auto& vp = screen.AddComponent<platform::VideoPlayer>();
        vp.SetWaitForFrames(true);
        player.videoPlayer = video = &vp;
        player.audSource = &screen.AddComponent<platform::AudioSource>();
        for (const char* name : {"Panel A", "Panel B"}) {
            // The fixture's list grows with every call. A test that builds a second player must
            // clear it first, or PanelsShown would mix the panels of both.
            panels.emplace_back(&engine.CreateObject(name, &object));
            player.meshPanels.push_back(panels.back());
        }
        player.txtProgress = progress = &engine.CreateObject("Progress", &object).AddComponent<engine::Text>();
        player.cgPlay = cgPlay = &engine.CreateObject("Play", &object).AddComponent<engine::CanvasGroup>();
        player.cgNA = cgNA = &engine.CreateObject("NA", &object).AddComponent<engine::CanvasGroup>();
        player.cgLoading = cgLoading = &engine.CreateObject("Loading", &object).AddComponent<engine::CanvasGroup>();
        // Differs from kWatch, so the resolver's list of requests tells which of the two addresses
        // was used.
        player.defaultVideoUrl = "https://videos.example/watch?v=default";
        object.SetActive(true);
        // From here on the fixture's helpers act on the player built last.
        spot = &player;
        Frame(0.1);
        return player;
    }

    Overlays overlays() const {
        return {cgPlay->alpha(), cgNA->alpha(), cgLoading->alpha(), cgPlay->blocksRaycasts};
    }
    // True only if every panel is active. A false result means that at least one is hidden, not
    // that all are.
    bool PanelsShown() const {
        bool shown = true;
        for (const auto& p : panels) shown = shown && p->activeSelf();
        return shown;
    }
    std::string Progress() const { return progress->text(); }

    static StreamManifest Manifest(std::vector<StreamFormat> streams) { return StreamManifest{std::move(streams)}; }
    // Only the second entry can win. The first is a lower MP4, the third is taller but WebM, and
    // the fourth is a taller MP4 whose second flag is false, which marks it as picture without
    // sound. The winner is also the only address on the local server.
    StreamManifest PlayableManifest() const {
        return Manifest({
            {"https://cdn.example/low.mp4", "mp4", true, true, 360, 500},
            {server.url("/clip.mp4"), "mp4", true, true, 720, 900},
            {"https://cdn.example/high.webm", "webm", true, true, 1080, 2000},
            {"https://cdn.example/picture-only.mp4", "mp4", true, false, 1080, 1500},
        });
    }

    // The panel's opening of a cached spot: shown, the package routine, auto-play.
    void OpenPackage(const std::string& filename) {
        // PlayVideo is called while the package is still loading. It doesn't start the clip itself
        // but begins a poll that starts it once it is prepared.
        spot->ShowPlayer();
        runner.StartCoroutine(spot->PrepABVideo(filename));
        spot->PlayVideo();
    }
    // No PlayVideo call follows: a stream starts by itself as soon as it is prepared.
    void OpenStream(const std::string& watch) {
        spot->ShowPlayer();
        spot->PrepStreamVideo(watch);
    }
    // The panel's closing.
    void Close() {
        // The order matters: the player lets go of its clip before the package that holds the clip
        // is unloaded. Tests run a frame afterwards to let the unloading finish.
        spot->HidePlayer();
        spot->CleanupVideo();
        spot->StartUnloadVAB();
    }
};

// Fractions are cut off, not rounded, and minutes run on past an hour: 75.9 s gives 01:15 and 3725
// s gives 62:05. Negative, NaN and infinite values read as 00:00. Huge finite lengths are capped,
// so 1e300 reads as 150000000000000 minutes, which is 9e15 seconds.
TEST_F(VideoHotspotPlayerTest, ProgressReadsMinutesAndSeconds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::tuple<double, double, std::string>> cases{
        {75.9, 3725, "01:15 / 62:05"}, {0, 0, "00:00 / 00:00"},      {59.99, 60, "00:59 / 01:00"},
        {nan, nan, "00:00 / 00:00"},   {-3, inf, "00:00 / 00:00"},   {6000, 6001.5, "100:00 / 100:01"},
        {0.4, -inf, "00:00 / 00:00"},  {3599.999, 1e300, "59:59 / 150000000000000:00"},
    };
    for (const auto& [time, length, text] : cases) {
        EXPECT_EQ(VideoHotspotPlayer::ProgressText(time, length), text) << time << " / " << length;
    }
}

TEST_F(VideoHotspotPlayerTest, WithoutAParentItHangsUnderAnAnchorAndStartsHidden) {
    VideoHotspotPlayer& player = MakeSpot();
    engine::SceneObject* anchor = engine.Find("Vodspot Anchor");
    ASSERT_TRUE(anchor);
    EXPECT_EQ(player.dummyAnchor.get(), anchor);
    EXPECT_EQ(player.gameObject().parent(), anchor);
    EXPECT_EQ(anchor->parent(), nullptr);
    EXPECT_EQ(anchor->transform().position(), (engine::Vector3{25, 0, 35}));
    // With a zero offset the player stands exactly where its anchor does.
    EXPECT_EQ(player.transform().localPosition(), (engine::Vector3{0, 0, 0}));
    EXPECT_FALSE(panels[0]->activeSelf());
    EXPECT_FALSE(panels[1]->activeSelf());
    EXPECT_EQ(Progress(), "00:00 / 00:00");
    // With nothing loaded the play overlay rests at 0.01, not 0. The value matters to code that
    // takes 0 to mean "playing".
    EXPECT_EQ(overlays(), (Overlays{0.01f, 1, 0, false})) << "nothing loaded";

    engine::SceneObject& holder = engine.CreateObject("Holder");
    // Drops the first player's panels before MakeSpot appends those of the second.
    panels.clear();
    VideoHotspotPlayer& placed = MakeSpot(&holder);
    EXPECT_EQ(placed.gameObject().parent(), &holder);
    EXPECT_FALSE(placed.dummyAnchor);
}

// Follows the overlays through one full run: play shows once the clip is loaded, vanishes during
// playback and returns when the clip ends.
TEST_F(VideoHotspotPlayerTest, ACachedClipPlaysWithItsOverlaysAndTime) {
    CopyToData("spot.vab", MediaLibrary::Video(VideoLayout::Mono, 3.0));
    MakeSpot();
    engine::ScopedLogCapture log;
    OpenPackage("spot.vab");
    EXPECT_TRUE(PanelsShown());
    Frame(0.1);  // the spot's previous package goes first; a frame passes
    EXPECT_TRUE(spot->vidLoaded);
    EXPECT_TRUE(log->Contains("GetAllAssetNames"));
    EXPECT_TRUE(log->Contains("VideoHotspotPlayer: PrepVideo"));
    EXPECT_FALSE(video->isLooping());
    Frame(0.1);
    EXPECT_EQ(overlays(), (Overlays{1, 0, 0, true})) << "loaded, not yet playing";

    // Brings the time since opening to 0.6 s, enough for the second poll to find the clip
    // prepared.
    Play(0.4);  // the auto-play poll 0.5 s after the first
    EXPECT_TRUE(log->Contains("VideoHotspotPlayer:AutoPlayWhenPreped: Playing..."));
    EXPECT_TRUE(video->isPlaying());
    EXPECT_EQ(Progress(), "00:00 / 00:03");
    Play(1.2);
    EXPECT_EQ(overlays(), (Overlays{0, 0, 0, false}));
    EXPECT_EQ(Progress(), "00:01 / 00:03");
    // With the 1.2 s before, this makes 3.2 s of playback, more than the 3 s clip holds.
    Play(2.0);
    EXPECT_FALSE(video->isPlaying()) << "a spot clip plays once";
    EXPECT_EQ(overlays(), (Overlays{1, 0, 0, true}));
}

// Two players share the package machinery here. Opening the spot must close the panoramic video's
// package yet leave its clip usable, because that video is only paused and resumes after the panel
// closes.
TEST_F(VideoHotspotPlayerTest, OpeningASpotPackageReleasesTheRenderPackageSoftly) {
    CopyToData("render.vab", MediaLibrary::Video(VideoLayout::TopBottom, 3.0));
    CopyToData("spot.vab", MediaLibrary::Video(VideoLayout::Mono, 1.0));
    VideoRig rig = MakeVideoRig(viewer::Video3dManager::ProjectionMode::MAT);
    runner.StartCoroutine(viewer::Vid3dUtils::InitLoadVideo("render.vab", content::FPRV2::BUNDLE_TYPE::VID_3DV,
                                                            content::FPRV2::PLAYBACK_MODE::LOOP, rig.manager, {}, 0,
                                                            {}));
    Frame(0.1);
    rig->PlayVideo();
    Play(0.5);
    ASSERT_TRUE(rig->IsPlaying());
    // These copies keep the old package and clip within reach after Vid3dUtils::bundle has moved
    // on to another package.
    const platform::ResourcePackagePtr renderPackage = viewer::Vid3dUtils::bundle;
    const platform::VideoClipPtr renderClip = rig.player->clip();
    rig->TogglePlayback();  // as the sound arbiter does while the panel is open

    MakeSpot();
    OpenPackage("spot.vab");
    Frame(0.1);
    EXPECT_FALSE(renderPackage->isOpen());
    EXPECT_FALSE(renderClip->released()) << "the panoramic clip stays usable";
    ASSERT_TRUE(spot->bundle);
    EXPECT_TRUE(spot->bundle->isOpen());

    Close();
    Frame(0.1);
    EXPECT_FALSE(spot->bundle) << "the spot's package goes with its clip";
    rig->TogglePlayback();
    Play(0.3);
    EXPECT_TRUE(rig->IsPlaying()) << "the panoramic video resumes after the panel";

    // The next render load finds no open package to release.
    CopyToData("next.vab", MediaLibrary::Video(VideoLayout::Mono, 1.0));
    rig->CleanupVideo();
    runner.StartCoroutine(viewer::Vid3dUtils::InitLoadVideo("next.vab", content::FPRV2::BUNDLE_TYPE::VID_MONO360,
                                                            content::FPRV2::PLAYBACK_MODE::LOOP, rig.manager, {}, 0,
                                                            {}));
    Frame(0.1);
    EXPECT_FALSE(renderClip->released());
    // The static bundle now refers to the newly loaded package; the load got past the old one,
    // which was already closed.
    EXPECT_NE(viewer::Vid3dUtils::bundle, renderPackage);
}

TEST_F(VideoHotspotPlayerTest, AStreamPlaysTheBestMuxedMp4WithALoadingOverlayMeanwhile) {
    MakeSpot();
    resolver.Script(kWatch, PlayableManifest());
    // Holds back the answer, so the loading state lasts until Release and can be checked in
    // between.
    resolver.Hold();
    engine::ScopedLogCapture log;
    OpenStream(kWatch);
    EXPECT_TRUE(spot->isLoading);
    EXPECT_TRUE(log->Contains("VideoHotspotPlayer:PrepStreamVideoAsync: Awaiting stream info..."));
    Play(0.5);
    // While the answer is pending, the loading overlay replaces "not available"; play stays at its
    // resting 0.01 and takes no pointer.
    EXPECT_EQ(overlays(), (Overlays{0.01f, 0, 1, false}));

    resolver.Release();
    Frame(0.1);
    EXPECT_FALSE(spot->isLoading);
    EXPECT_TRUE(spot->vidLoaded);
    EXPECT_EQ(video->url(), server.url("/clip.mp4")) << "muxed, MP4, highest picture";
    EXPECT_TRUE(log->Contains("VideoHotspotPlayer:PrepStreamVideoAsync: Prepping stream..."));
    Play(1.0);
    ASSERT_TRUE(video->isPrepared());
    EXPECT_EQ(overlays(), (Overlays{0, 0, 0, false}));
    EXPECT_EQ(Progress(), "00:00 / 00:03");
    Play(0.5);
    EXPECT_EQ(Progress(), "00:01 / 00:03");
    // Exactly one request: neither the wait nor the start of playback resolves the address again.
    EXPECT_EQ(resolver.requests(), std::vector<std::string>{kWatch});
}

TEST_F(VideoHotspotPlayerTest, TheSameStreamAgainIsNotRestarted) {
    MakeSpot();
    resolver.Script(kWatch, PlayableManifest());
    OpenStream(kWatch);
    Play(1.5);
    ASSERT_TRUE(video->isPlaying());
    const double at = video->time();
    // Makes the later comparison meaningful: a restarted stream could reach at most about 0.1 s
    // after the single frame below, well short of this.
    ASSERT_GT(at, 0.5);

    // Runs the coroutine directly, without ShowPlayer, to repeat just the resolving and preparing
    // steps on a player that is already playing.
    runner.StartCoroutine(spot->PrepStreamVideoAsync(kWatch));
    Frame(0.1);
    EXPECT_EQ(video->url(), server.url("/clip.mp4"));
    EXPECT_TRUE(video->isPlaying());
    EXPECT_GT(video->time(), at) << "the address was already the player's: it plays on";
}

TEST_F(VideoHotspotPlayerTest, AnEmptyWatchAddressPlaysTheDefaultOne) {
    MakeSpot();
    resolver.Script("https://videos.example/watch?v=default", PlayableManifest());
    OpenStream("");
    Play(1.0);
    // The empty address is replaced before the resolver is asked, so only the default one appears
    // in the requests.
    EXPECT_EQ(resolver.requests(), std::vector<std::string>{"https://videos.example/watch?v=default"});
    EXPECT_TRUE(video->isPlaying());
}

TEST_F(VideoHotspotPlayerTest, AStreamThatCannotBePlayedShowsNotAvailable) {
    const std::string noMp4 = "https://videos.example/watch?v=nomp4";
    const std::string failing = "https://videos.example/watch?v=gone";
    // Each entry fails on one count: the first isn't MP4, the second is MP4 but lacks the second
    // flag.
    resolver.Script(noMp4, Manifest({{"https://cdn.example/a.webm", "webm", true, true, 720, 0},
                                     {"https://cdn.example/v.mp4", "mp4", true, false, 1080, 0}}));
    resolver.ScriptFailure(failing, "Video unavailable");
    const std::string local = "https://videos.example/watch?v=local";
    // Both entries would qualify by format, so it is their addresses that rule them out, one with
    // a file scheme and one a bare path.
    resolver.Script(local, Manifest({{"file://" + MediaLibrary::Video(VideoLayout::Mono, 3.0), "mp4", true, true, 720, 0},
                                     {MediaLibrary::Video(VideoLayout::Mono, 1.0), "mp4", true, true, 480, 0}}));
    struct Case {
        std::string watch;
        std::string logged;
    };
    const std::vector<Case> cases{
        {noMp4, "No supported streams in youtube video '" + noMp4 + "'"},
        {failing, "Video unavailable"},
        {"https://videos.example/watch?v=unscripted", "not available"},
        {"file:///etc/passwd", ""},
        {local, "No supported streams in youtube video '" + local + "'"},  // local files are never streams
    };
    MakeSpot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.watch);
        engine::ScopedLogCapture log;
        OpenStream(c.watch);
        Play(0.3);
        EXPECT_FALSE(spot->isLoading);
        EXPECT_FALSE(spot->vidLoaded);
        EXPECT_FALSE(video->isPlaying());
        EXPECT_EQ(overlays(), (Overlays{0.01f, 1, 0, false}));
        EXPECT_TRUE(log->Contains(engine::LogLevel::Error, c.logged));
        // Every case reuses the same player, so it is closed and given a frame before the next
        // address is opened.
        Close();
        Frame(0.1);
    }
}

TEST_F(VideoHotspotPlayerTest, APackageThatCannotBeOpenedShowsNotAvailableAndKeepsPolling) {
    MakeSpot();
    engine::ScopedLogCapture log;
    OpenPackage("missing.vab");
    Play(0.2);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "VideoHotspotPlayer: cannot open missing.vab"));
    EXPECT_FALSE(spot->vidLoaded);
    EXPECT_EQ(overlays(), (Overlays{0.01f, 1, 0, false}));
    // Clearing the log means that the "Prepping" line must come from a poll made after the failure
    // was reported. One second is long enough for the 0.5 s poll to come round again.
    log.sink().Clear();
    Play(1.0);
    EXPECT_TRUE(log->Contains("VideoHotspotPlayer:AutoPlayWhenPreped: Prepping..."));
}

TEST_F(VideoHotspotPlayerTest, APackageWithoutAClipOrOutsideTheDataFolderPlaysNothing) {
    // One entry is plain text and the other a real video stored as clip.mov, yet the player is
    // expected to end up without a clip.
    ZipToData("noclip.vab", {{"readme.txt", "", "no video here", false}, {"clip.mov", MediaLibrary::Video(VideoLayout::Mono, 1.0), "", false}});
    CopyToData("spot.vab", MediaLibrary::Video(VideoLayout::Mono, 1.0));
    // With this folder in place, sub/../spot.vab leads to an existing file. The refusal must
    // therefore come from the check of the name, not from a missing file.
    std::filesystem::create_directories(data.file("sub"));
    struct Case {
        std::string filename;
        bool loaded;        // a package was opened, if without a clip
        Overlays overlays;  // while the auto-play polls
        std::string warning;
    };
    const std::vector<Case> cases{
        {"noclip.vab", true, {1, 0, 0, true}, ""},
        {"sub/../spot.vab", false, {0.01f, 1, 0, false}, "VideoHotspotPlayer: not a plain file name: sub/../spot.vab"},
    };
    MakeSpot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filename);
        engine::ScopedLogCapture log;
        OpenPackage(c.filename);
        Play(2.0);
        EXPECT_EQ(spot->vidLoaded, c.loaded);
        EXPECT_EQ(static_cast<bool>(spot->bundle), c.loaded);
        EXPECT_FALSE(video->clip());
        EXPECT_FALSE(video->isPlaying());
        EXPECT_EQ(overlays(), c.overlays);
        EXPECT_TRUE(log->Contains("VideoHotspotPlayer:AutoPlayWhenPreped: Prepping..."));
        if (!c.warning.empty()) {
            EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, c.warning));
        }
        Close();
        Frame(0.1);
    }
}

// ---- a late result after the panel closed ----

TEST_F(VideoHotspotPlayerTest, AClosedSpotNeverStartsFromALateResult) {
    CopyToData("spot.vab", MediaLibrary::Video(VideoLayout::Mono, 3.0));
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<void()> arrive;
    };
    const std::vector<Case> cases{
        {"a stream resolved after the close",
         [this] {
             resolver.Hold();
             OpenStream(kWatch);
             Play(0.3);
         },
         [this] { resolver.Release(); }},
        {"a package opened after the close", [this] { OpenPackage("spot.vab"); },  // closed before its frame passes
         [] {}},
    };
    MakeSpot();
    resolver.Script(kWatch, PlayableManifest());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ScopedLogCapture log;
        c.open();
        Close();
        EXPECT_FALSE(PanelsShown());
        c.arrive();
        // Long enough for several rounds of the 0.5 s poll, so a poll that survived the close
        // would have had its chance to start playback.
        Play(2.0);
        EXPECT_FALSE(video->isPlaying()) << "no sound behind hidden surfaces";
        EXPECT_FALSE(video->clip());
        EXPECT_FALSE(spot->vidLoaded);
        EXPECT_FALSE(spot->isLoading);
        EXPECT_FALSE(log->Contains("VideoHotspotPlayer:PrepStreamVideoAsync: Prepping stream..."));
        EXPECT_FALSE(log->Contains("VideoHotspotPlayer:AutoPlayWhenPreped: Playing..."));
    }

    // Opened again, the spot plays.
    OpenPackage("spot.vab");
    Play(0.7);
    EXPECT_TRUE(video->isPlaying());
}

// The loading state has to belong to the newest opening. If the first spot's late answer cleared
// it, the second spot would show "not available" although its own answer is still to come.
TEST_F(VideoHotspotPlayerTest, AResultForAClosedSpotLeavesTheNextSpotLoading) {
    const std::string other = "https://videos.example/watch?v=other";
    MakeSpot();
    resolver.Script(kWatch, PlayableManifest());
    resolver.Script(other, PlayableManifest());
    resolver.Hold();
    OpenStream(kWatch);
    Play(0.3);
    Close();
    EXPECT_FALSE(spot->isLoading) << "the closed spot's stream is given up";
    resolver.Release();  // the first answer arrives while the next spot still resolves
    // Release and Hold follow each other without a frame in between, so the first answer goes out
    // while the one for the next spot is held back.
    resolver.Hold();
    OpenStream(other);
    Play(0.3);
    EXPECT_TRUE(spot->isLoading);
    EXPECT_EQ(overlays(), (Overlays{0.01f, 0, 1, false})) << "still loading, not \"not available\"";
    EXPECT_FALSE(video->isPlaying());

    resolver.Release();
    Play(1.0);
    EXPECT_FALSE(spot->isLoading);
    EXPECT_TRUE(video->isPlaying());
    // Both addresses were resolved once each, so the second spot played from its own answer.
    EXPECT_EQ(resolver.requests(), (std::vector<std::string>{kWatch, other}));
}

TEST_F(VideoHotspotPlayerTest, PlayPauseAndReplay) {
    CopyToData("spot.vab", MediaLibrary::Video(VideoLayout::Mono, 3.0));
    MakeSpot();
    OpenPackage("spot.vab");
    Play(0.6);
    ASSERT_TRUE(video->isPlaying());
    Play(1.0);

    engine::ScopedLogCapture log;
    spot->PauseVid();
    EXPECT_TRUE(log->Contains("PauseVid"));
    EXPECT_FALSE(video->isPlaying());
    // Taken while paused; it serves both to show that time stands still and, after PlayVid, that
    // playback goes on from here.
    const double at = video->time();
    Play(0.5);
    EXPECT_DOUBLE_EQ(video->time(), at);
    EXPECT_EQ(overlays(), (Overlays{1, 0, 0, true})) << "paused: the play overlay shows";

    spot->PlayVid();
    EXPECT_TRUE(log->Contains("PlayVid:isLoading? True"));
    EXPECT_TRUE(video->isPlaying());
    Play(0.3);
    EXPECT_GT(video->time(), at);

    spot->PlayVid();  // while playing: pause at the start
    EXPECT_FALSE(video->isPlaying());
    // The jump back to the first frame is checked after one frame has passed, whereas the pause
    // takes effect at once.
    Frame(0.1);
    EXPECT_EQ(video->frame(), 0);

    Play(0.5);
    spot->ReplayVid();
    EXPECT_TRUE(log->Contains("ReplayVid"));
    EXPECT_TRUE(video->isPlaying());
    Play(0.3);
    // The tolerance allows for about one 0.1 s step of difference between game time and video
    // time.
    EXPECT_NEAR(video->time(), 0.3, 0.11) << "from the start";

    // A link shown over the spot and left again.
    const bool wasPlaying = video->isPlaying();
    // Unlike Close, this hides the panels but keeps the clip loaded, so PlayVid can resume it
    // without another OpenPackage. The playing state is saved first because PauseVid would
    // overwrite it.
    spot->SoftHidePlayer();
    spot->PauseVid();
    EXPECT_FALSE(PanelsShown());
    Play(0.5);
    spot->ShowPlayer();
    if (wasPlaying) spot->PlayVid();
    EXPECT_TRUE(PanelsShown());
    EXPECT_TRUE(video->isPlaying());
}

}  // namespace
