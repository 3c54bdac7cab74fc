/*
 * Exercises the routine that loads a video bundle into a player: wait out the fade, release the
 * previous package, open the new one, hand its first clip to the manager and report back. Load
 * starts that routine on a small host component and records its callbacks as strings, so a test
 * can check their order and whether a clip was set by then. The open package lives in the static
 * Vid3dUtils::bundle and is shared between successive loads, which is why several tests keep their
 * own pointers to the earlier package and clip. Failures are expected to end in the same callbacks
 * as successes.
 */
#include "viewer/Vid3dUtils.h"

#include <gtest/gtest.h>

#include "MediaFixture.h"
#include "engine/Debug.h"

namespace {

using mediaviewertest::MediaLibrary;
using mediaviewertest::MediaViewerTest;
using mediaviewertest::VideoLayout;
using mediaviewertest::VideoRig;
using testsupport::ZipEntry;
using viewer::Vid3dUtils;
using BT = content::FPRV2::BUNDLE_TYPE;
using PM = content::FPRV2::PLAYBACK_MODE;
using PJ = viewer::Video3dManager::ProjectionMode;
using VF = viewer::Video3dManager::VideoFormat;

// An empty component whose purpose is to host the load routine. Being on an object of its own, it
// keeps running when a test destroys the video manager.
class Runner : public engine::Component {};

class Vid3dUtilsTest : public MediaViewerTest {
protected:
    // The callbacks append to calls through the fixture, so the order in the vector is the order
    // in which the routine reached them.
    Runner& runner = engine.CreateObject("Runner").AddComponent<Runner>();
    std::vector<std::string> calls;

    // Starts the load of `filename` into the rig's manager, recording the callbacks.
    engine::RoutineHandle Load(VideoRig& rig, const std::string& filename, float fadeTime = 0.2f,
                               BT type = BT::VID_3DV, PM mode = PM::ONCE) {
        // The lambda takes the player handle by value and not the rig by reference, so the routine
        // may outlive the caller's scope. Handles also let the routine notice that the manager was
        // destroyed in the meantime.
        engine::Handle<viewer::Video3dManager> manager = rig.manager;
        engine::Handle<platform::VideoPlayer> player = rig.player;
        return runner.StartCoroutine(Vid3dUtils::InitLoadVideo(
            filename, type, mode, manager,
            [this, player] { calls.push_back(player->clip() ? "fade with a clip" : "fade without a clip"); },
            fadeTime, [this](bool ok) { calls.push_back(ok ? "complete" : "failed"); }));
    }
};

TEST_F(Vid3dUtilsTest, BundleTypesMapToFormats) {
    const std::vector<std::pair<BT, VF>> cases{
        {BT::VID_MONO360, VF::vt_mono360},  {BT::VID_180x180_3DH, VF::vt_180x180_3dh},
        {BT::VID_3DV, VF::vt_3dv},          {BT::NA, VF::vt_3dv},
        {BT::GEO_3D, VF::vt_3dv},           {static_cast<BT>(5), VF::vt_3dv},
        {static_cast<BT>(-1), VF::vt_3dv},  {static_cast<BT>(1000), VF::vt_3dv},
    };
    // Bundle types without a layout of their own, including numbers outside the named ones such as
    // -1 and 1000, fall back to vt_3dv instead of failing.
    for (const auto& [type, format] : cases) {
        EXPECT_EQ(Vid3dUtils::FormatOf(type), format) << static_cast<int>(type);
    }
}

TEST_F(Vid3dUtilsTest, PlaysTheFirstClipOfThePackageByTheLastPieceOfItsName) {
    ZipToData("render.vab", {{"cover.jpg", "", "not a picture", false},
                             {"media/nested/first.mp4", MediaLibrary::Video(VideoLayout::TopBottom, 2.0), "", false},
                             {"second.mp4", MediaLibrary::Video(VideoLayout::Mono, 1.0), "", false}});
    VideoRig rig = MakeVideoRig(PJ::MAT);
    engine::ScopedLogCapture log;
    Load(rig, "render.vab", 0.2f, BT::VID_3DV, PM::ONCE);
    // The message is present straight after Load because a routine runs up to its first wait
    // inside the start call. The callbacks are still missing, since the 0.2 s fade lies before
    // them.
    EXPECT_TRUE(log->Contains("VID3DUTILS FADE: 0.2 | 0 || "));
    EXPECT_TRUE(calls.empty());
    Play(0.3);  // the fade, then a frame for the release of the previous package
    EXPECT_EQ(calls, (std::vector<std::string>{"fade with a clip", "complete"}));
    ASSERT_TRUE(Vid3dUtils::bundle);
    EXPECT_TRUE(Vid3dUtils::bundle->isOpen());

    std::vector<std::string> lines;
    bool listing = false;
    // Collects the log lines between the listing's heading and the manager's PrepVideo. The
    // missing second.mp4 shows that the scan stops at the first clip, and the last line is that
    // clip's name without its folders.
    for (const auto& e : log.sink().Entries()) {
        if (e.text == "GetAllAssetNames") listing = true;
        else if (e.text == "Video3dManager: PrepVideo") listing = false;
        else if (listing) lines.push_back(e.text);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"cover.jpg", "media/nested/first.mp4", "first.mp4"}))
        << "the names up to the first clip, then the clip's name";

    EXPECT_EQ((*rig).playbackMode, PM::ONCE);
    EXPECT_EQ((*rig).videoFormat, VF::vt_3dv);
    EXPECT_FALSE(rig.player->isLooping());
    Frame(0.1);
    EXPECT_DOUBLE_EQ(rig.player->length(), 2.0) << "the first clip, not the second";
    // The first clip stacks two eye pictures, so it is twice one eye's height; the mono clip in
    // second.mp4 would be one eye high.
    EXPECT_EQ(rig.player->height(), 2 * mediaviewertest::MediaTestFiles::kEyeHeight);
}

TEST_F(Vid3dUtilsTest, TheFadeIsWaitedOutBeforeThePreviousPackageGoes) {
    CopyToData("a.vab", MediaLibrary::Video(VideoLayout::Mono, 1.0));
    CopyToData("b.vab", MediaLibrary::Video(VideoLayout::Mono, 1.0));
    VideoRig rig = MakeVideoRig(PJ::MAT);
    Load(rig, "a.vab", 0.0f);
    Play(0.1);
    ASSERT_TRUE(Vid3dUtils::bundle);
    // These shared pointers keep the old package and clip alive for inspection after Vid3dUtils
    // has let go of them.
    const platform::ResourcePackagePtr first = Vid3dUtils::bundle;
    const platform::VideoClipPtr firstClip = rig.player->clip();

    Load(rig, "b.vab", 0.2f);
    // With a fade of 0.2 s the package must still be open at 0.1 s and closed at 0.2 s. An earlier
    // release would take the clip away while its picture is still fading, because the two are
    // released together.
    Play(0.1);
    EXPECT_TRUE(first->isOpen()) << "still within the fade";
    Play(0.1);
    EXPECT_FALSE(first->isOpen());
    EXPECT_TRUE(firstClip->released()) << "released together with its clip";
    Play(0.1);
    EXPECT_NE(Vid3dUtils::bundle, first);

    Load(rig, "a.vab", 0.0f);
    EXPECT_FALSE(Vid3dUtils::bundle) << "no fade: the release happens inside the start call";
}

TEST_F(Vid3dUtilsTest, APackageThatCannotBeOpenedStillReachesTheLoadedState) {
    // The folder exists, so sub/x.vab is turned down for the separator in its name and not for a
    // missing directory. The warning text tells the two kinds of refusal apart.
    std::filesystem::create_directories(data.path() / "sub");
    CopyToData("not-a-package.vab", MediaLibrary::Tone(0.5));
    struct Case {
        std::string file;
        std::string warning;
    };
    const std::vector<Case> cases{
        {"missing.vab", "Vid3dUtils: cannot open missing.vab"},
        {"not-a-package.vab", "Vid3dUtils: cannot open not-a-package.vab"},
        {"../escape.vab", "Vid3dUtils: not a plain file name: ../escape.vab"},
        {"sub/x.vab", "Vid3dUtils: not a plain file name: sub/x.vab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        calls.clear();
        VideoRig rig = MakeVideoRig(PJ::MAT);
        engine::ScopedLogCapture log;
        Load(rig, c.file, 0.0f, BT::VID_MONO360);
        Play(0.1);
        EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, c.warning));
        // The load reports complete, not failed, even though nothing was opened. Whoever waits for
        // the callback to lift the fade would otherwise wait for good.
        EXPECT_EQ(calls, (std::vector<std::string>{"fade without a clip", "complete"}));
        EXPECT_FALSE(Vid3dUtils::bundle);
        EXPECT_EQ(rig.ActiveSpheres(), std::vector<std::string>{"sphereLR"}) << "a dark sphere, not a stuck fade";
        // The rig is destroyed at once so that the next case starts with its own manager alone.
        engine.DestroyImmediate(rig.manager->gameObject());
    }
}

TEST_F(Vid3dUtilsTest, APackageWithoutAClipGivesThePlayerNone) {
    ZipToData("render.vab", {{"cover.jpg", "", "no clip here", false}, {"notes/clip.mov", "", "nor here", false}});
    VideoRig rig = MakeVideoRig(PJ::MAT);
    Load(rig, "render.vab", 0.0f);
    Play(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"fade without a clip", "complete"}));
    // The package itself opened, so it stays set although it holds nothing the loader takes as a
    // clip; this differs from a package that could not be opened, where the pointer is empty.
    ASSERT_TRUE(Vid3dUtils::bundle);
    rig->PlayVideo();
    Play(2.0);
    EXPECT_FALSE(rig->IsPlaying());
}

TEST_F(Vid3dUtilsTest, AManagerGoneDuringTheFadeEndsTheLoadQuietly) {
    CopyToData("a.vab", MediaLibrary::Video(VideoLayout::Mono, 1.0));
    VideoRig rig = MakeVideoRig(PJ::MAT);
    const engine::RoutineHandle load = Load(rig, "a.vab", 0.2f);
    // The manager goes while the fade is still running. The routine belongs to the runner and is
    // not stopped by that, so it has to see the dead handle after its wait and end without calling
    // either callback.
    engine.Destroy(rig.manager->gameObject());
    Play(0.5);
    EXPECT_FALSE(runner.IsRunning(load));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Vid3dUtilsTest, ASoftReleaseLeavesTheClipToItsPlayer) {
    // A clip of 3 s in loop mode is long enough to stay within its first round while the playing
    // time is compared before and after, so a growing time means uninterrupted play.
    CopyToData("a.vab", MediaLibrary::Video(VideoLayout::Mono, 3.0));
    VideoRig rig = MakeVideoRig(PJ::MAT);
    Load(rig, "a.vab", 0.0f, BT::VID_MONO360, PM::LOOP);
    Play(0.1);
    rig->PlayVideo();
    Play(0.5);
    ASSERT_TRUE(rig->IsPlaying());
    const platform::ResourcePackagePtr package = Vid3dUtils::bundle;
    const platform::VideoClipPtr clip = rig.player->clip();

    Vid3dUtils::SoftUnloadVAB();
    EXPECT_FALSE(package->isOpen());
    EXPECT_EQ(Vid3dUtils::bundle, package) << "still set, no longer open";
    EXPECT_FALSE(clip->released());
    const double before = rig.player->time();
    Play(0.5);
    EXPECT_TRUE(rig->IsPlaying());
    EXPECT_GT(rig.player->time(), before) << "the clip plays on";

    // A later release finds nothing open and leaves the clip alone.
    runner.StartCoroutine(Vid3dUtils::UnloadVAB());
    Frame(0.1);
    EXPECT_FALSE(clip->released());
    rig->TogglePlayback();
    rig->TogglePlayback();
    Play(0.3);
    EXPECT_TRUE(rig->IsPlaying());
}

}  // namespace
