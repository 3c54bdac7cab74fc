/*
 * Checks when a panel's playback controls appear and vanish as the pointer moves, and what a click
 * on pause or replay does to the video. Build wires a small scene by hand; the tests then call the
 * pointer handlers directly and advance game time in small steps. The play overlay's alpha links
 * the two halves: the panel shows its controls on entry only while that alpha is 0, whether a test
 * or a real player sets it. The hover table therefore needs no player, while the click tests load
 * a clip and wait until it plays.
 */
#include "viewer/VideoHotspotPanel.h"

#include <gtest/gtest.h>

#include "MediaFixture.h"
#include "engine/Debug.h"
#include "ui/UiGroups.h"
#include "viewer/VideoHotspotPlayer.h"

namespace {

using mediaviewertest::MediaLibrary;
using mediaviewertest::MediaViewerTest;
using mediaviewertest::VideoLayout;
using viewer::VideoHotspotBtnPause;
using viewer::VideoHotspotBtnReplay;
using viewer::VideoHotspotPanel;
using viewer::VideoHotspotPlayer;

// Adds no behaviour of its own; it gives the click tests a live component on which to start the
// loading coroutine.
class Runner : public engine::Component {};

class VideoHotspotPanelTest : public MediaViewerTest {
protected:
    Runner& runner = engine.CreateObject("Runner").AddComponent<Runner>();
    engine::Handle<VideoHotspotPanel> panel;
    engine::Handle<VideoHotspotBtnPause> pause;
    engine::Handle<VideoHotspotBtnReplay> replay;
    engine::Handle<engine::CanvasGroup> controls, playOverlay, pauseGroup, replayGroup;
    engine::Handle<VideoHotspotPlayer> spot;
    engine::Handle<platform::VideoPlayer> video;
    engine::PointerEventData pointer;

    // The panel with its two controls; with `withPlayer`, a spot player whose
    // play overlay is the panel's, else a play overlay set by the test.
    void Build(bool withPlayer) {
        // The root stays inactive until every reference below is set, so code that runs on
        // activation finds its fields filled.
        engine::SceneObject& root = engine.CreateObject("VodSpotPanel");
        root.SetActive(false);
        if (withPlayer) {
            auto& player = engine.CreateObject("Player", &root).AddComponent<VideoHotspotPlayer>();
            engine::SceneObject& screen = engine.CreateObject("Screen", &root);
            auto& vp = screen.AddComponent<platform::VideoPlayer>();
            vp.SetWaitForFrames(true);
            player.videoPlayer = video = &vp;
            player.audSource = &screen.AddComponent<platform::AudioSource>();
            spot = &player;
        }
        playOverlay = &engine.CreateObject("Play", &root).AddComponent<engine::CanvasGroup>();
        // An empty handle here means Build was called without a player, and the test then owns the
        // overlay's alpha.
        if (spot) spot->cgPlay = playOverlay;
        controls = &engine.CreateObject("Controls", &root).AddComponent<engine::CanvasGroup>();
        // The parent of the controls group is the root, so both buttons sit beside that group, not
        // inside it. Each gets its own CanvasGroup below, which lets a click hide one button
        // separately from the group.
        auto& p = engine.CreateObject("Pause", controls->gameObject().parent()).AddComponent<VideoHotspotBtnPause>();
        auto& r = engine.CreateObject("Replay", controls->gameObject().parent()).AddComponent<VideoHotspotBtnReplay>();
        pause = &p;
        replay = &r;
        pauseGroup = &p.gameObject().AddComponent<engine::CanvasGroup>();
        replayGroup = &r.gameObject().AddComponent<engine::CanvasGroup>();
        auto& vsPanel = root.AddComponent<VideoHotspotPanel>();
        panel = &vsPanel;
        vsPanel.vsPlayer = spot;
        vsPanel.cgPlay = playOverlay;
        vsPanel.cgPlaybackControl = controls;
        vsPanel.btnPause = pause;
        vsPanel.btnReplay = replay;
        // The casts give the two different button types one common base pointer, which the braced
        // list needs to deduce its element type. Without a player the buttons get an empty
        // vsPlayer, so such a test may send them enter and exit but no click.
        for (viewer::VideoHotspotBtn* b : {static_cast<viewer::VideoHotspotBtn*>(&p), static_cast<viewer::VideoHotspotBtn*>(&r)}) {
            b->vsPlayer = spot;
            b->vsPanel = panel;
        }
        p.cg = pauseGroup;
        r.cg = replayGroup;
        ui::ShowGroup(controls.get(), false);
        root.SetActive(true);
        Frame(0.1);
    }
    // Both conditions must hold, and alpha must be exactly 1, so a half-faded group counts as not
    // shown.
    bool ControlsShown() const { return controls->alpha() == 1.0f && controls->blocksRaycasts; }
};

// The table brackets the delay before the controls hide. In "leave for nowhere" they still show
// 0.04 s after the exit and are gone 0.02 s later, at 0.06 s, although a second exit came in
// between: a repeated exit doesn't restart the delay. Entering a button within that time keeps
// them up; entering it 0.1 s after the exit doesn't bring them back.
TEST_F(VideoHotspotPanelTest, TheControlsFollowThePointerWhileTheVideoPlays) {
    enum class Act { PanelEnter, PanelExit, PauseEnter, PauseExit, ReplayEnter, ReplayExit };
    struct Step {
        Act act;
        double wait;  // game time after the act
        bool shown;   // the controls then
    };
    struct Case {
        const char* name;
        float playAlpha;  // 0 while playing, 1 paused, 0.01 with nothing loaded
        std::vector<Step> steps;
    };
    const std::vector<Case> cases{
        {"enter while playing", 0.0f, {{Act::PanelEnter, 0.0, true}, {Act::PanelEnter, 1.0, true}}},
        {"leave for nowhere", 0.0f, {{Act::PanelEnter, 0.5, true}, {Act::PanelExit, 0.04, true}, {Act::PanelExit, 0.02, false}}},
        {"leave onto pause in time", 0.0f,
         {{Act::PanelEnter, 0.5, true}, {Act::PanelExit, 0.0, true}, {Act::PauseEnter, 0.2, true}}},
        {"leave onto replay in time, then away", 0.0f,
         {{Act::PanelEnter, 0.5, true},
          {Act::PanelExit, 0.02, true},
          {Act::ReplayEnter, 0.2, true},
          {Act::ReplayExit, 0.0, true},
          {Act::PanelEnter, 0.0, true},
          {Act::PanelExit, 0.1, false}}},
        {"onto a control too late", 0.0f,
         {{Act::PanelEnter, 0.5, true}, {Act::PanelExit, 0.1, false}, {Act::PauseEnter, 0.2, false}}},
        {"enter while paused", 1.0f, {{Act::PanelEnter, 0.5, false}}},
        {"enter with nothing loaded", 0.01f, {{Act::PanelEnter, 0.5, false}}},
        {"back on the panel from a control", 0.0f,
         {{Act::PanelEnter, 0.1, true},
          {Act::PanelExit, 0.0, true},
          {Act::PauseEnter, 0.2, true},
          {Act::PauseExit, 0.0, true},
          {Act::PanelEnter, 0.2, true}}},
    };
    Build(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playOverlay->SetAlpha(c.playAlpha);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            switch (s.act) {
                case Act::PanelEnter: panel->OnPointerEnter(pointer); break;
                case Act::PanelExit: panel->OnPointerExit(pointer); break;
                case Act::PauseEnter: pause->OnPointerEnter(pointer); break;
                case Act::PauseExit: pause->OnPointerExit(pointer); break;
                case Act::ReplayEnter: replay->OnPointerEnter(pointer); break;
                case Act::ReplayExit: replay->OnPointerExit(pointer); break;
            }
            // Steps of 0.01 s are fine enough for 0.04 s and 0.06 s to fall on different sides of
            // the hiding delay.
            RunFor(s.wait, 0.01);
            EXPECT_EQ(ControlsShown(), s.shown);
        }
        // Reset between cases: the pointer away from everything.
        pause->OnPointerExit(pointer);
        replay->OnPointerExit(pointer);
        panel->OnPointerExit(pointer);
        RunFor(0.2, 0.01);
        // All cases share one panel, so a state left over here would falsify the next case; the
        // assertion ends the test instead.
        ASSERT_FALSE(ControlsShown());
        ASSERT_FALSE(panel->isActive);
    }
}

class VideoHotspotPanelClickTest : public VideoHotspotPanelTest {
protected:
    // The 1.5 s cover the package load and the wait for auto-play, with playback time to spare.
    // The overlay must have reached alpha 0 before the panel is entered, or the controls would not
    // show.
    void SetUp() override {
        CopyToData("spot.vab", MediaLibrary::Video(VideoLayout::Mono, 3.0));
        Build(true);
        spot->ShowPlayer();
        runner.StartCoroutine(spot->PrepABVideo("spot.vab"));
        spot->PlayVideo();
        Play(1.5);
        ASSERT_TRUE(video->isPlaying());
        ASSERT_EQ(playOverlay->alpha(), 0.0f);
        panel->OnPointerEnter(pointer);
        ASSERT_TRUE(ControlsShown());
    }
};

TEST_F(VideoHotspotPanelClickTest, PauseStopsPlaybackAndTheControlsGiveWayToThePlayOverlay) {
    panel->OnPointerExit(pointer);  // the pointer leaves the panel for the control
    pause->OnPointerEnter(pointer);
    engine::ScopedLogCapture log;
    // Read before the click, so the exact comparison at the end also catches playback that runs on
    // during the click.
    const double at = video->time();
    pause->OnPointerClick(pointer);
    EXPECT_TRUE(log->Contains("VideoHotspotBtnPause:OnPointerClick"));
    EXPECT_TRUE(log->Contains("PauseVid"));
    EXPECT_FALSE(video->isPlaying());
    EXPECT_EQ(pauseGroup->alpha(), 0.0f);
    EXPECT_FALSE(pauseGroup->blocksRaycasts);
    pause->OnPointerExit(pointer);  // the control no longer takes the pointer
    Frame(0.02);
    EXPECT_EQ(playOverlay->alpha(), 1.0f) << "the play overlay shows from the next frame on";
    // Together with the 0.02 s frame this makes 0.07 s since the pointer left the button, just
    // past the hiding delay.
    RunFor(0.05, 0.01);
    EXPECT_FALSE(ControlsShown());
    EXPECT_FALSE(panel->isActive);
    Play(0.5);
    EXPECT_DOUBLE_EQ(video->time(), at);
}

TEST_F(VideoHotspotPanelClickTest, ReplayRestartsFromTheFirstFrame) {
    panel->OnPointerExit(pointer);
    replay->OnPointerEnter(pointer);
    engine::ScopedLogCapture log;
    replay->OnPointerClick(pointer);
    EXPECT_TRUE(log->Contains("VideoHotspotBtnReplay:OnPointerClick"));
    EXPECT_TRUE(log->Contains("ReplayVid"));
    EXPECT_TRUE(video->isPlaying());
    EXPECT_EQ(replayGroup->alpha(), 0.0f);
    Frame(0.1);
    // The clip had already been playing for a while, so a time of 0.1 after one 0.1 s frame can
    // only come from a restart.
    EXPECT_NEAR(video->time(), 0.1, 1e-6) << "from the start";
    EXPECT_LE(video->frame(), 1);
    RunFor(0.1, 0.01);
    EXPECT_TRUE(ControlsShown()) << "the pointer still rests on the control";
    replay->OnPointerExit(pointer);
    panel->OnPointerExit(pointer);
    RunFor(0.1, 0.01);
    EXPECT_FALSE(ControlsShown());
}

}  // namespace
