/*
 * Checks the video manager from layout to end of clip, using generated clips whose pictures carry
 * an eye mark and a frame number. PrepVideo chooses the spheres and material for a format and
 * blackens them, PlayVideo starts a routine that polls every 0.5 s until the clip can play, and
 * CleanupVideo undoes both. With the MAT projection one sphere switches between materials, whereas
 * RT plays into a shared render texture shown on separate spheres. The later tests cover the
 * playback modes at the end of a clip, and VideoJumpTest runs the jump through a real catalogue.
 */
#include "viewer/Video3dManager.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "MediaFixture.h"
#include "engine/Debug.h"
#include "viewer/VideoEyeLayout.h"

namespace {

using mediaviewertest::MediaLibrary;
using mediaviewertest::MediaTestFiles;
using mediaviewertest::MediaViewerTest;
using mediaviewertest::VideoLayout;
using mediaviewertest::VideoRig;
using viewer::Video3dManager;
using viewer::VideoEye;
using viewer::VideoEyeLayout;
using BT = content::FPRV2::BUNDLE_TYPE;
using PM = content::FPRV2::PLAYBACK_MODE;
using PJ = Video3dManager::ProjectionMode;
using VF = Video3dManager::VideoFormat;

// StartPlaying relies on the poll times: the first poll happens inside PlayVideo and starts
// preparing, the second comes 0.5 s later and starts playback. A failed assertion inside it leaves
// the helper but not the calling test.
class Video3dManagerTest : public MediaViewerTest {
protected:
    // Prepared and played by the auto-play routine (its second poll, 0.5 s on).
    void StartPlaying(VideoRig& rig, const std::string& clip, VF format, PM mode = PM::LOOP) {
        rig->PrepVideo(ClipOf(clip), format, mode);
        rig->PlayVideo();
        Play(0.5);
        ASSERT_TRUE(rig->IsPlaying());
    }
};

TEST_F(Video3dManagerTest, ShowsTheSphereOfEachLayoutInBothProjections) {
    // A row gives the spheres expected to be active for a projection and bundle type. The material
    // is a pointer to a member of the manager, so the row can name it before a rig exists; it is
    // null for RT, where this check is skipped.
    struct Case {
        PJ projection;
        BT bundle;
        std::vector<std::string> spheres;
        engine::MaterialPtr Video3dManager::*material;  // MAT: the sphere's material
    };
    const std::vector<Case> cases{
        {PJ::MAT, BT::VID_MONO360, {"sphereLR"}, &Video3dManager::mat_LR_mono360},
        {PJ::MAT, BT::VID_3DV, {"sphereLR"}, &Video3dManager::mat_LR_3dv},
        {PJ::MAT, BT::VID_180x180_3DH, {"sphereLR"}, &Video3dManager::mat_LR_1803dh},
        {PJ::MAT, BT::NA, {"sphereLR"}, &Video3dManager::mat_LR_3dv},
        {PJ::RT, BT::VID_MONO360, {"sphereMono"}, nullptr},
        {PJ::RT, BT::VID_3DV, {"sphereL", "sphereR"}, nullptr},
        {PJ::RT, BT::VID_180x180_3DH, {"hSphereL", "hSphereR"}, nullptr},
        {PJ::RT, BT::GEO_3D, {"sphereL", "sphereR"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "projection " << static_cast<int>(c.projection) << ", bundle type "
                                        << static_cast<int>(c.bundle));
        VideoRig rig = MakeVideoRig(c.projection, std::make_shared<engine::Texture>(160, 64));
        EXPECT_TRUE(rig.ActiveSpheres().empty()) << "every sphere starts off";

        // No clip is needed, since the layout follows from the format alone. The format comes from
        // FormatOf, so NA and GEO_3D also cover the fallback to the stacked layout.
        rig->PrepVideo(nullptr, viewer::Vid3dUtils::FormatOf(c.bundle), PM::LOOP);
        EXPECT_EQ(rig.ActiveSpheres(), c.spheres);
        if (c.material) {
            EXPECT_EQ(rig.sphereMeshLR->sharedMaterial(), (*rig).*c.material);
        }

        rig->CleanupVideo();
        EXPECT_TRUE(rig.ActiveSpheres().empty()) << "the clean-up turns off what the layout turned on";
        // Rigs are built afresh per case, and the old manager is removed immediately so that it
        // takes no part in the next one.
        engine.DestroyImmediate(rig.manager->gameObject());
    }
}

TEST_F(Video3dManagerTest, EachEyeSeesItsOwnHalfOfTheFrame) {
    // Stacked clips hold the left eye on top, side-by-side ones on the left;
    // the picture of each eye tells which eye it is for and which frame it is.
    struct Case {
        // Width and height describe the whole frame: a stacked clip is w by 2h and a side-by-side
        // one 2w by h. For mono both eyes expect the mark 0, as they look at the same picture.
        PJ projection;
        VideoLayout layout;
        BT bundle;
        int width, height;
        int leftEye, rightEye;  // what the eye picture says (mono: the left picture for both)
    };
    const int w = MediaTestFiles::kEyeWidth;
    const int h = MediaTestFiles::kEyeHeight;
    const std::vector<Case> cases{
        {PJ::MAT, VideoLayout::Mono, BT::VID_MONO360, w, h, 0, 0},
        {PJ::MAT, VideoLayout::TopBottom, BT::VID_3DV, w, 2 * h, 0, 1},
        {PJ::MAT, VideoLayout::SideBySide, BT::VID_180x180_3DH, 2 * w, h, 0, 1},
        {PJ::RT, VideoLayout::Mono, BT::VID_MONO360, w, h, 0, 0},
        {PJ::RT, VideoLayout::TopBottom, BT::VID_3DV, w, 2 * h, 0, 1},
        {PJ::RT, VideoLayout::SideBySide, BT::VID_180x180_3DH, 2 * w, h, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "projection " << static_cast<int>(c.projection) << ", layout "
                                        << static_cast<int>(c.layout));
        VideoRig rig = MakeVideoRig(c.projection, std::make_shared<engine::Texture>(c.width, c.height));
        const VF format = viewer::Vid3dUtils::FormatOf(c.bundle);
        StartPlaying(rig, MediaLibrary::Video(c.layout), format);
        Play(0.3);

        // The material each eye camera draws the video with.
        auto materialFor = [&](VideoEye eye) -> engine::MaterialPtr {
            // In this projection both eyes share one sphere and one material, so the difference
            // between them has to come from the region that the material yields per eye.
            if (c.projection == PJ::MAT) return rig.sphereMeshLR->sharedMaterial();
            // In the render texture projection each stereo eye has a sphere of its own and mono
            // shares one. The check for an active sphere matters here, because an inactive one
            // could still hold a correct material.
            engine::SceneObject* sphere = nullptr;
            switch (format) {
                case VF::vt_mono360: sphere = rig.sphereMono.get(); break;
                case VF::vt_3dv: sphere = (eye == VideoEye::Left ? rig.sphereL : rig.sphereR).get(); break;
                case VF::vt_180x180_3dh: sphere = (eye == VideoEye::Left ? rig.hSphereL : rig.hSphereR).get(); break;
            }
            EXPECT_TRUE(sphere && sphere->activeSelf());
            return sphere ? sphere->GetComponent<engine::MeshRenderer>()->sharedMaterial() : nullptr;
        };
        // The start value is no frame number, so a picture that was not read makes the check for a
        // frame above 0 fail.
        int frames[2] = {-2, -2};
        for (const VideoEye eye : {VideoEye::Left, VideoEye::Right}) {
            SCOPED_TRACE(eye == VideoEye::Left ? "left eye" : "right eye");
            engine::MaterialPtr material = materialFor(eye);
            ASSERT_TRUE(material);
            engine::TexturePtr frame = material->GetTexture("_MainTex");
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame, rig.player->texture()) << "the sphere shows the player's picture";
            ASSERT_EQ(frame->width(), c.width);
            ASSERT_EQ(frame->height(), c.height);
            // The region is a fraction of the frame, derived from the same material the sphere
            // draws with. Testing it together with the pixels ties the shader's settings to the
            // real picture and not to a table of expected offsets.
            const auto region = VideoEyeLayout::RegionIn(*material, eye);
            ASSERT_TRUE(region.has_value());
            const int x = static_cast<int>(region->x * static_cast<float>(c.width));
            const int y = static_cast<int>(region->y * static_cast<float>(c.height));
            // The fractions are scaled back to pixels. For a stacked clip a height of 0.5 times 2h
            // gives h, and for a side-by-side clip a width of 0.5 times 2w gives w; mono uses the
            // full frame.
            EXPECT_EQ(static_cast<int>(region->width * static_cast<float>(c.width)), w) << "one eye picture wide";
            EXPECT_EQ(static_cast<int>(region->height * static_cast<float>(c.height)), h) << "one eye picture high";
            EXPECT_EQ(MediaTestFiles::ReadEye(*frame, x, y), eye == VideoEye::Left ? c.leftEye : c.rightEye);
            // The eye serves as index, which relies on Left and Right being 0 and 1. Reading the
            // frame number at the same corner as the eye mark lets the two eyes be compared in
            // time.
            frames[static_cast<int>(eye)] = MediaTestFiles::ReadFrameIndex(*frame, x, y);
        }
        EXPECT_GT(frames[0], 0) << "the clip plays on";
        EXPECT_EQ(frames[0], frames[1]) << "both eyes show the same moment";
        EXPECT_EQ(VideoEyeLayout::ArcOf(format), format == VF::vt_180x180_3dh ? 180.0f : 360.0f);
        rig->CleanupVideo();
        engine.DestroyImmediate(rig.manager->gameObject());
    }
}

TEST_F(Video3dManagerTest, PreparingBlackensAndPlayingLightsTheSphereAndShowsThePauseButton) {
    VideoRig rig = MakeVideoRig(PJ::MAT);
    EXPECT_EQ(rig.buttonGroup->alpha(), 0.0f);
    EXPECT_FALSE(rig.buttonGroup->blocksRaycasts);
    EXPECT_EQ(rig.icon->sprite, rig.play);

    engine::ScopedLogCapture log;
    rig->PrepVideo(ClipOf(MediaLibrary::Video(VideoLayout::TopBottom)), VF::vt_3dv, PM::LOOP);
    // The material is looked up anew on each call, so the tint is that of whatever the sphere
    // shows at the moment. Black while preparing hides old pictures, and grey 0.5 is the value
    // while a clip plays.
    const auto tint = [&] { return rig.sphereMeshLR->sharedMaterial()->GetColor("_Tint"); };
    EXPECT_EQ(tint(), (engine::Color{0, 0, 0, 0.5f}));
    EXPECT_TRUE(rig.player->clip());
    EXPECT_TRUE(rig.player->isLooping());
    EXPECT_EQ(rig.player->GetTargetAudioSource(0), rig.sound.get());

    rig->PlayVideo();
    EXPECT_TRUE(log->Contains("Video3dManager:AutoPlayWhenPreped: Prepping..."));
    EXPECT_FALSE(rig->IsPlaying());
    // The first poll ran inside PlayVideo at 0 s. At 0.4 s nothing may play yet, and 0.4 + 0.1
    // reaches the second poll at 0.5 s, which starts the clip.
    Play(0.4);
    EXPECT_FALSE(rig->IsPlaying()) << "prepared by now, but the next poll is 0.5 s after the first";
    Play(0.1);
    EXPECT_TRUE(rig->IsPlaying());
    EXPECT_TRUE(log->Contains("Video3dManager:AutoPlayWhenPreped: Playing..."));
    EXPECT_EQ(tint(), (engine::Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(rig.buttonGroup->alpha(), 1.0f);
    EXPECT_TRUE(rig.buttonGroup->blocksRaycasts);
    EXPECT_EQ(rig.icon->sprite, rig.pause);

    // The sound of the clip reaches the source.
    Play(0.3);
    // Sound that has left the source's queue counts in the output, so the sum is tested; either
    // part alone could be zero depending on how far playback has got.
    EXPECT_GT(rig.sound->queuedStreamFrames() + output->frames(), 0u);
}

TEST_F(Video3dManagerTest, ANewLayoutIsBlackenedOnTheMaterialItSwitchesTo) {
    // A stacked clip plays, then a mono one is prepared: the sphere changes
    // material, and the one it shows now must be dark until the new clip
    // plays, not grey with a picture of an older clip.
    VideoRig rig = MakeVideoRig(PJ::MAT);
    rig->mat_LR_mono360->SetMainTexture(std::make_shared<engine::Texture>(4, 4));  // an older clip's picture
    StartPlaying(rig, MediaLibrary::Video(VideoLayout::TopBottom), VF::vt_3dv);
    // The second clip is prepared without a clean-up in between, so the change of material and the
    // blackening happen in one call. Blackening before the switch would darken the stacked
    // material and leave the mono one lit.
    rig->PrepVideo(ClipOf(MediaLibrary::Video(VideoLayout::Mono)), VF::vt_mono360, PM::LOOP);
    const auto tint = [&] { return rig.sphereMeshLR->sharedMaterial()->GetColor("_Tint"); };
    // Confirms that the sphere really changed material, as the tint check would otherwise say
    // nothing about the new one.
    ASSERT_EQ(rig.sphereMeshLR->sharedMaterial(), rig->mat_LR_mono360);
    EXPECT_EQ(tint(), (engine::Color{0, 0, 0, 0.5f}));
    rig->PlayVideo();
    Play(0.5);
    ASSERT_TRUE(rig->IsPlaying());
    EXPECT_EQ(tint(), (engine::Color{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST_F(Video3dManagerTest, InTheRenderTextureProjectionTheNextClipStartsFromABlackTexture) {
    const int w = MediaTestFiles::kEyeWidth;
    const int h = MediaTestFiles::kEyeHeight;
    VideoRig rig = MakeVideoRig(PJ::RT, std::make_shared<engine::Texture>(w, 2 * h));
    // The texture counts as lit as soon as one byte differs from zero, so black here means that
    // the whole texture was cleared, including its alpha.
    const auto lit = [&] {
        const auto& pixels = rig.rt->pixels();
        return std::any_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p != 0; });
    };
    StartPlaying(rig, MediaLibrary::Video(VideoLayout::TopBottom), VF::vt_3dv);
    Play(0.3);
    ASSERT_EQ(rig.player->texture(), rig.rt);
    // Without a picture in the texture beforehand, the check after PrepVideo would pass even if
    // nothing had been cleared.
    ASSERT_TRUE(lit()) << "the clip plays into the render texture";

    rig->PrepVideo(ClipOf(MediaLibrary::Video(VideoLayout::SideBySide)), VF::vt_180x180_3dh, PM::LOOP);
    EXPECT_FALSE(lit()) << "no picture of the older clip while the next one prepares";
    rig->PlayVideo();
    // Of the 0.8 s, 0.5 s pass until the second poll starts the clip, and the remaining 0.3 s let
    // its pictures reach the texture.
    Play(0.8);
    ASSERT_TRUE(rig->IsPlaying());
    EXPECT_TRUE(lit());
    EXPECT_EQ(rig.ActiveSpheres(), (std::vector<std::string>{"hSphereL", "hSphereR"}));
}

TEST_F(Video3dManagerTest, TheButtonTogglesPlaybackAndIsItsOnlyRunTimeAction) {
    VideoRig rig = MakeVideoRig(PJ::MAT);
    // The manager adds its own click action at run time. A second one would toggle twice per press
    // and leave playback as it was.
    EXPECT_EQ(rig.button->onClick.GetRuntimeEventCount(), 1u);
    StartPlaying(rig, MediaLibrary::Video(VideoLayout::Mono), VF::vt_mono360);

    rig.button->onClick.Invoke();
    EXPECT_FALSE(rig->IsPlaying());
    EXPECT_EQ(rig.icon->sprite, rig.play);
    // The time is noted to tell a real pause from a mere change of icon: it must stand still while
    // paused and grow from the same point after the second toggle.
    const double stood = rig.player->time();
    Play(0.5);
    EXPECT_DOUBLE_EQ(rig.player->time(), stood) << "paused";

    rig->TogglePlayback();
    EXPECT_TRUE(rig->IsPlaying());
    EXPECT_EQ(rig.icon->sprite, rig.pause);
    Play(0.3);
    EXPECT_GT(rig.player->time(), stood);
}

TEST_F(Video3dManagerTest, IsPlayingOnlyWithAClipThatPlays) {
    VideoRig rig = MakeVideoRig(PJ::MAT);
    EXPECT_FALSE(rig->IsPlaying());
    rig->PrepVideo(nullptr, VF::vt_3dv, PM::LOOP);
    rig->PlayVideo();
    // Polls fall at 0, 0.5 and 1.0 s in this span, and none of them may start playback without a
    // clip.
    Play(1.0);
    EXPECT_FALSE(rig->IsPlaying()) << "no clip: the poll goes on, nothing plays";

    // The empty attempt above must not block a later one: preparing a real clip and calling
    // PlayVideo again is enough, with no clean-up between them.
    StartPlaying(rig, MediaLibrary::Video(VideoLayout::Mono), VF::vt_mono360);
    rig->CleanupVideo();
    EXPECT_FALSE(rig->IsPlaying());
    EXPECT_FALSE(rig.player->clip());
    EXPECT_EQ(rig.buttonGroup->alpha(), 0.0f);
    EXPECT_EQ(rig.icon->sprite, rig.play);
    EXPECT_TRUE(rig.ActiveSpheres().empty());
}

TEST_F(Video3dManagerTest, OneAutoPlayRoutineAtATimeAndTheCleanUpEndsIt) {
    VideoRig rig = MakeVideoRig(PJ::MAT);
    rig->PrepVideo(nullptr, VF::vt_3dv, PM::LOOP);
    engine::ScopedLogCapture log;
    // Counts the log line that a poll writes when the player is not ready. With no clip it is
    // written at every poll, which makes the number of running routines visible.
    const auto polls = [&] {
        std::size_t n = 0;
        for (const auto& e : log.sink().Entries()) n += e.text == "Video3dManager:AutoPlayWhenPreped: Prepping...";
        return n;
    };
    rig->PlayVideo();
    Play(0.2);
    // The first routine polled at 0 s and the second does so now, at 0.2 s, which makes two. The
    // second goes on at 0.7 and 1.2 s, so four are expected; a surviving first routine would add
    // polls at 0.5 and 1.0 s and give six.
    rig->PlayVideo();  // replaces the first: polls at +0, +0.5, +1.0 from here
    EXPECT_EQ(polls(), 2u);
    Play(1.0);
    EXPECT_EQ(polls(), 4u) << "a second routine would have polled as well";

    rig->CleanupVideo();
    // The clean-up has to stop the routine as well. Otherwise it would go on polling and could
    // start a clip that is prepared later before anyone asked for it.
    Play(1.0);
    EXPECT_EQ(polls(), 4u);
}

TEST_F(Video3dManagerTest, AnErrorIsPreparedAgainAtTheNextPoll) {
    VideoRig rig = MakeVideoRig(PJ::MAT);
    auto clip = ClipOf(MediaLibrary::Video(VideoLayout::Mono));
    clip->MarkReleased();  // as after its package went with what was loaded from it
    engine::ScopedLogCapture log;
    rig->PrepVideo(clip, VF::vt_mono360, PM::LOOP);
    rig->PlayVideo();
    // The first poll prepares the released clip and fails, so the error arrives within 0.1 s. The
    // handler just sets the flag; the retry is left to the poll at 0.5 s.
    Play(0.1);
    EXPECT_TRUE(log->Contains("Video3dmanager:OnErrorReceived: the clip was released with its package"));
    EXPECT_TRUE(rig->hasError);

    // The clock now stands at 0.6 s, which covers one more poll and so one more error. A retry
    // straight from the error handler would give far more than two.
    Play(0.5);  // the poll clears the flag and prepares again, which fails again
    std::size_t errors = 0;
    for (const auto& e : log.sink().Entries()) errors += e.text.starts_with("Video3dmanager:OnErrorReceived: ");
    EXPECT_EQ(errors, 2u);
    EXPECT_FALSE(rig->IsPlaying());
}

// ---- the end of the clip ----

TEST_F(Video3dManagerTest, AtTheEndALoopStartsOverAndOnceStopsAtTheFirstFrame) {
    const std::string& clip = MediaLibrary::Video(VideoLayout::Mono, 1.0);
    {
        SCOPED_TRACE("LOOP");
        VideoRig rig = MakeVideoRig(PJ::MAT);
        engine::ScopedLogCapture log;
        StartPlaying(rig, clip, VF::vt_mono360, PM::LOOP);
        // The clip lasts 1.0 s, so after 1.3 s it is about 0.3 s into its second round. A further
        // 1.0 s brings the total to 2.3 s, past the ends at 1.0 and 2.0 s, hence the two reports
        // below.
        Play(1.3);
        EXPECT_TRUE(log->Contains("Video3dmanager:OnPlaybackEnd: LOOP"));
        EXPECT_TRUE(rig->IsPlaying());
        EXPECT_LT(rig.player->time(), 0.5) << "into its second round";
        Play(1.0);
        std::size_t ends = 0;
        for (const auto& e : log.sink().Entries()) ends += e.text == "Video3dmanager:OnPlaybackEnd: LOOP";
        EXPECT_EQ(ends, 2u) << "each end of a looping clip is reported";
        rig->CleanupVideo();
        engine.DestroyImmediate(rig.manager->gameObject());
    }
    {
        SCOPED_TRACE("ONCE");
        VideoRig rig = MakeVideoRig(PJ::MAT);
        engine::ScopedLogCapture log;
        StartPlaying(rig, clip, VF::vt_mono360, PM::ONCE);
        EXPECT_FALSE(rig.player->isLooping());
        // Playback stops at 1.0 s. The remaining 0.3 s would show up as a later frame if the clip
        // ran on, so frame 0 stands for both the stop and the return to the start.
        Play(1.3);
        EXPECT_TRUE(log->Contains("Video3dmanager:OnPlaybackEnd: ONCE"));
        EXPECT_FALSE(rig->IsPlaying());
        EXPECT_EQ(rig.icon->sprite, rig.play);
        EXPECT_EQ(rig.player->frame(), 0) << "the picture returns to the first frame";
        // The frame number is read from the picture itself, because the player could report frame
        // 0 while the texture still shows the last one.
        EXPECT_EQ(MediaTestFiles::ReadFrameIndex(*rig.player->texture(), 0, 0), 0);
        Play(0.5);
        EXPECT_FALSE(rig->IsPlaying()) << "stopped until the button is pressed";

        rig.button->onClick.Invoke();
        EXPECT_TRUE(rig->IsPlaying());
        // After 0.3 s the picture numbered 3 is due, which shows that the button began from frame
        // 0. Another second takes the clip past its end, where it must stop again as it did the
        // first time.
        Play(0.3);
        EXPECT_EQ(MediaTestFiles::ReadFrameIndex(*rig.player->texture(), 0, 0), 3) << "once more from the start";
        Play(1.0);
        EXPECT_FALSE(rig->IsPlaying());
    }
}

// A catalogue showing a video render that jumps at its end, its bundle in the data folder.
class VideoJumpTest : public Video3dManagerTest {
protected:
    // Kept as a member because PlayJumpRender fills it and the tests go on using it after the
    // helper has returned.
    VideoRig rig;

    viewer::VREMaster& PlayJumpRender(const std::string& destination) {
        rig = MakeVideoRig(PJ::MAT);
        // The jump consists of the playback mode and the slug of the destination. The group holds
        // the video first and the cube render called dest second, so a valid slug leads to the
        // cube, while an empty one names nothing.
        auto video = viewertest::VideoRender("clip");
        video->playbackMode = PM::JUMP;
        video->transitionDestFprSlug = destination;
        CopyToData("clip.vab", MediaLibrary::Video(VideoLayout::Mono, 1.0));
        auto vre = viewertest::Experience("v", {viewertest::Group("g", {video, viewertest::CubeRender("dest")})});
        viewer::VREMaster& vm = MakeCatalogue(viewertest::List({vre}));
        // The catalogue has to drive this rig's manager; otherwise the checks on the rig's player
        // and spheres would watch an object that takes no part.
        EXPECT_EQ(vm.vidPlayerFwk.get(), rig.manager.get());

        vm.LoadFPRCubemap(true, viewer::ViewType::DEFAULT);
        Play(0.4);  // the load starts, waits out the fade, releases the previous bundle and opens this one
        EXPECT_TRUE(vm.HasLoaded());
        EXPECT_EQ(vm.CurFPRSlug(), "clip");
        // Playback starts in this span, as the auto-play routine needs its second poll. The clip
        // cannot have ended when the helper returns, so a test still has its whole end ahead and
        // can capture the log first.
        Play(0.6);
        EXPECT_TRUE(rig->IsPlaying());
        EXPECT_FALSE(rig.player->isLooping());
        return vm;
    }
};

TEST_F(VideoJumpTest, AJumpLoadsItsDestinationAndReleasesTheVideo) {
    viewer::VREMaster& vm = PlayJumpRender("dest");
    engine::ScopedLogCapture log;
    // The clip is 1.0 s long and already playing, so its end falls within these 1.1 s. The
    // catalogue then names the destination as current but does not count it as loaded, because its
    // faces have not been answered.
    Play(1.1);
    EXPECT_TRUE(log->Contains("Video3dmanager:OnPlaybackEnd: JUMP"));
    EXPECT_EQ(vm.CurFPRSlug(), "dest");
    EXPECT_FALSE(vm.HasLoaded());

    // The load's fade has to pass before the faces are requested; answering earlier would find
    // nothing to answer. The video is cleaned up and its bundle released on the way to the loaded
    // cube.
    RunFor(0.3);
    AnswerFaces();
    Frames(3);
    EXPECT_TRUE(vm.HasLoaded());
    EXPECT_TRUE(rig.ActiveSpheres().empty()) << "the cube render cleans the video up";
    EXPECT_FALSE(rig.player->clip());
    EXPECT_FALSE(viewer::Vid3dUtils::bundle) << "and releases its bundle";
}

TEST_F(VideoJumpTest, AJumpWithoutADestinationEndsPlaybackThere) {
    viewer::VREMaster& vm = PlayJumpRender("");
    engine::ScopedLogCapture log;
    Play(1.1);
    EXPECT_TRUE(log->Contains("Video3dmanager:OnPlaybackEnd: JUMP"));
    // Without a destination the end acts as a stop: the catalogue stays on the same loaded render
    // and no load is left under way, so the viewer is not caught behind a fade.
    EXPECT_FALSE(rig->IsPlaying()) << "the clip does not loop";
    EXPECT_EQ(vm.CurFPRSlug(), "clip");
    EXPECT_TRUE(vm.HasLoaded());
    EXPECT_FALSE(vm.isLoading);
    EXPECT_EQ(rig.ActiveSpheres(), std::vector<std::string>{"sphereLR"});
    // A further second, as long as the clip itself, makes sure that playback was really stopped
    // and not merely between two rounds.
    Play(1.0);
    EXPECT_FALSE(rig->IsPlaying());
}

}  // namespace
