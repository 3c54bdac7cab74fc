/*
 * Drives the navigation component against fake masters, panels and a carousel, and compares the
 * calls they record with the expected ones. The fixture's flags reach the component through the
 * neighbour hooks, while scene state and lobby state are set on the fakes. BuildLobby and
 * BuildViewer set up the two kinds of scene, and the component picks its targets by which masters
 * are there. Later tests let frames pass to check how the carousel's rotation moves, is replaced
 * and is stopped. The last test checks the easing curve by itself.
 */
#include "device/VR_TouchNavMaster.h"

#include "DeviceTestSupport.h"
#include "NeighbourDoubles.h"
#include "device/VRTouchControls.h"

using device::VRSceneState;
using devicetest::Calls;

namespace {

class NavTest : public devicetest::DeviceTest {
protected:
    Calls calls;
    bool tutorialOpen = false;
    bool updateOpen = false;
    bool hidden = false;
    devicetest::FakeCatalogue* catalogue = nullptr;
    devicetest::FakeSceneMaster* scene = nullptr;
    devicetest::FakeCarousel* carousel = nullptr;
    device::VR_TouchNavMaster* nav = nullptr;

    NavTest() {
        auto& hooks = device::NeighbourHooks::Current();
        // The hooks read the flags at each call, so a test can change a flag after the component
        // was built.
        hooks.isTutorialOpen = [this] { return tutorialOpen; };
        hooks.isUpdatePanelOpen = [this] { return updateOpen; };
        hooks.hotspotsHidden = [this] { return hidden; };
    }

    // The lobby scene's masters, panels and carousel, then the navigation component.
    void BuildLobby(int tiles = 3) {
        auto& scripts = engine.CreateObject("_Scripts");
        catalogue = &scripts.AddComponent<devicetest::FakeCatalogue>(calls);
        auto& gui = scripts.AddComponent<devicetest::FakeGuiMaster>(calls);
        scene = &scripts.AddComponent<devicetest::FakeSceneMaster>();
        scene->gui = gui;
        scripts.AddComponent<devicetest::FakeTutorial>(calls);
        scripts.AddComponent<devicetest::FakeUpdatePanel>(calls);
        scripts.AddComponent<devicetest::FakeDetailPanel>(calls);
        scripts.AddComponent<devicetest::FakeAudio>(calls);
        auto& slideshow = engine.CreateObject("Slideshow");
        carousel = &slideshow.AddComponent<devicetest::FakeCarousel>();
        carousel->count = tiles;
        carousel->parent = engine.CreateObject("SlideshowParent");
        for (int i = 0; i < tiles; ++i) {
            // Each tile carries its FakeTile on a child called Button_Activate, not on the tile
            // object itself, so the hierarchy matters as well as the list.
            auto& tile = engine.CreateObject("Tile" + std::to_string(i), carousel->parent.get());
            engine.CreateObject("Button_Activate", &tile).AddComponent<devicetest::FakeTile>(calls);
            carousel->tileObjects.emplace_back(tile);
        }
        // Added last, when the masters and the carousel it works with are already in the engine.
        nav = &engine.CreateObject("Nav").AddComponent<device::VR_TouchNavMaster>();
    }
    void BuildViewer(devicetest::FakeStandaloneMaster*& standalone) {
        auto& scripts = engine.CreateObject("_Scripts");
        catalogue = &scripts.AddComponent<devicetest::FakeCatalogue>(calls);
        scripts.AddComponent<devicetest::FakeStandaloneGui>(calls);
        standalone = &scripts.AddComponent<devicetest::FakeStandaloneMaster>();
        scripts.AddComponent<devicetest::FakeTutorial>(calls);
        scripts.AddComponent<devicetest::FakeUpdatePanel>(calls);
        nav = &engine.CreateObject("Nav").AddComponent<device::VR_TouchNavMaster>();
    }
    float CarouselYaw() const { return engine::Quat::EulerAngles(carousel->parent->transform().rotation()).y; }
    // Hands over the recorded calls and leaves the list empty, so each check sees only what
    // happened since the one before.
    Calls Take() { return std::exchange(calls, {}); }
};

}  // namespace

// One action serves as the way back from every state, so the order of its tests decides what
// closes. A shown render comes first, then the tutorial, the update notice, the panels and last
// the carousel. A running transition blocks the render, panel and carousel cases but not the
// tutorial or the notice.
TEST_F(NavTest, ReturnActionTakesTheFirstCaseThatApplies) {
    struct Case {
        const char* what;
        VRSceneState state;
        bool transitioning, tutorial, update;
        int offset;
        Calls expected;
        // The value -1 means that the carousel must stay at the case's own offset; 0 is a real
        // target and could not serve as that mark.
        int offsetAfter = -1;
    };
    const Case cases[] = {
        {"render shown", VRSceneState::VRE_FPR, false, true, true, 0, {"DisableFPRMode"}},
        {"render, in transition, tutorial", VRSceneState::VRE_FPR, true, true, true, 0, {"CloseTutorial 101"}},
        {"render, in transition", VRSceneState::VRE_FPR, true, false, false, 0, {}},
        {"tutorial before the notice", VRSceneState::VR_LOBBY, false, true, true, 2, {"CloseTutorial 101"}},
        {"notice before panels", VRSceneState::VR_PANEL_INFO, false, false, true, 0, {"CloseUpdatePanel"}},
        {"notice during a transition", VRSceneState::VR_PANEL_INFO, true, false, true, 0, {"CloseUpdatePanel"}},
        {"info panel", VRSceneState::VR_PANEL_INFO, false, false, false, 0, {"PanelInfoCloseClicked"}},
        {"info panel, in transition", VRSceneState::VR_PANEL_INFO, true, false, false, 0, {}},
        {"binding panel", VRSceneState::VR_PANEL_BIND, false, false, false, 0, {"PanelBindingCloseClicked"}},
        {"detail panel", VRSceneState::VR_PANEL_DETAIL, false, false, false, 0, {"CloseDetailPanel lobby"}},
        {"welcome panel", VRSceneState::VR_PANEL_WELCOME, false, false, false, 0, {}},
        {"start-up", VRSceneState::STARTUP, false, false, false, 0, {}},
        {"lobby on the first tile", VRSceneState::VR_LOBBY, false, false, false, 0, {}},
        {"lobby further on",
         VRSceneState::VR_LOBBY,
         false,
         false,
         false,
         2,
         {"PlayOnSwipeSound", "Deactivate Tile0", "Deactivate Tile1", "Deactivate Tile2"},
         0},
        {"lobby further on, in transition", VRSceneState::VR_LOBBY, true, false, false, 2, {}},
    };
    BuildLobby();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene->state = c.state;
        scene->transitioning = c.transitioning;
        tutorialOpen = c.tutorial;
        updateOpen = c.update;
        // Only a lobby without modal panels or a transition sends the carousel home: from offset 2
        // it goes to 0, with the swipe sound and every tile deactivated.
        carousel->at = c.offset;
        logs.sink().Clear();
        nav->Return2Lobby();
        EXPECT_EQ(Take(), c.expected);
        // The log line comes in every case, even when the action finds nothing to do.
        EXPECT_TRUE(logs->Contains("THE RETURN"));
        EXPECT_EQ(carousel->at, c.offsetAfter < 0 ? c.offset : c.offsetAfter);
        // Ends the rotation that the carousel case started, so it cannot run on into a later case.
        nav->StopRotator();
    }
}

TEST_F(NavTest, ReturnActionInTheViewerOnlyClosesTheTutorial) {
    devicetest::FakeStandaloneMaster* standalone = nullptr;
    BuildViewer(standalone);
    struct Case {
        bool transitioning, tutorial, update;
        Calls expected;
    };
    // The viewer is stricter than the lobby: a transition blocks closing the tutorial as well, and
    // the update notice is left open.
    const Case cases[] = {{false, true, true, {"CloseTutorial 101"}},
                          {true, true, false, {}},
                          {false, false, true, {}},
                          {false, false, false, {}}};
    for (const auto& c : cases) {
        standalone->transitioning = c.transitioning;
        tutorialOpen = c.tutorial;
        updateOpen = c.update;
        nav->Return2Lobby();
        EXPECT_EQ(Take(), c.expected);
    }
}

TEST_F(NavTest, NextAndPreviousObeyTheHideFlagsAndTheLobby) {
    BuildLobby();
    struct Case {
        bool hidden, lobby;
        Calls expected;
    };
    // Each case presses both directions, so one expected list covers the pair. Either the hide
    // flag or the lobby is enough to block them.
    const Case cases[] = {{false, false, {"NextFPR", "PrevFpr"}}, {true, false, {}}, {false, true, {}}, {true, true, {}}};
    for (const auto& c : cases) {
        hidden = c.hidden;
        catalogue->lobby = c.lobby;
        nav->NextFpr();
        nav->PrevFpr();
        EXPECT_EQ(Take(), c.expected);
    }
}

TEST_F(NavTest, NextAndPreviousInTheViewerGoToItsGuiMaster) {
    devicetest::FakeStandaloneMaster* standalone = nullptr;
    BuildViewer(standalone);
    nav->NextFpr();
    nav->PrevFpr();
    // The viewer has its own GUI master, and the prefix in the recorded names proves that the
    // calls went there.
    EXPECT_EQ(Take(), (Calls{"stdl NextFPR", "stdl PrevFpr"}));
    // The hide flag applies in the viewer too.
    hidden = true;
    nav->NextFpr();
    EXPECT_TRUE(Take().empty());
}

TEST_F(NavTest, ArrowKeysObeyTheHideFlagsAndTheLobbyTest) {
    BuildLobby();
    auto& controls = engine.CreateObject("TouchControls").AddComponent<device::VRTouchControls>();
    struct Case {
        bool hidden, lobby;
        Calls expected;
    };
    // Left comes before right in the expected list, in the order the keys are pressed below.
    const Case cases[] = {
        {false, false, {"LoadPrevCubemap fade", "LoadNextCubemap fade"}},
        {true, false, {}},
        {false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "hidden " << c.hidden << " lobby " << c.lobby);
        hidden = c.hidden;
        catalogue->lobby = c.lobby;
        keys.Press(platform::Key::LeftArrow);
        keys.Press(platform::Key::RightArrow);
        Frame(0.5);
        EXPECT_EQ(Take(), c.expected);
        Frame(0.5);
        EXPECT_TRUE(Take().empty());  // held keys go down once
    }
    // Three cases of two frames at 0.5 s make 3 s, so the arrow keys do not reset the interaction
    // timer.
    EXPECT_FLOAT_EQ(controls.timeElapsedSinceInteraction, 3.0f);
}

TEST_F(NavTest, CarouselTurnsOneTileUnlessAtTheEdge) {
    BuildLobby(3);
    scene->state = VRSceneState::VR_LOBBY;
    // Three tiles 20 degrees apart: offsets 0, 1, 2 face yaw 20, 0, -20.
    nav->RotateSlideshowRight();
    EXPECT_TRUE(logs->Contains("AT EDGE"));
    EXPECT_TRUE(Take().empty());  // no sound, no movement
    logs.sink().Clear();
    nav->RotateSlideshowLeft();
    // The offset changes within the call; only the visible turn takes time.
    EXPECT_EQ(carousel->at, 1);
    EXPECT_EQ(Take(), (Calls{"PlayOnSwipeSound", "Deactivate Tile0", "Deactivate Tile1", "Deactivate Tile2"}));
    Frames(60, 1.0 / 30);
    EXPECT_NEAR(CarouselYaw(), 0.0f, 1e-3f);  // started at 0: already there
    nav->RotateSlideshowLeft();
    Take();
    Frames(40, 1.0 / 30);
    // Offset 2 faces yaw -20, which reads back as 340 because the angle comes out between 0 and
    // 360.
    EXPECT_NEAR(CarouselYaw(), 340.0f, 1e-3f);
    nav->RotateSlideshowLeft();
    EXPECT_TRUE(logs->Contains("AT EDGE"));
    EXPECT_EQ(carousel->at, 2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(NavTest, CarouselTurnNeedsTheLobbyAndNoModalPanel) {
    BuildLobby(3);
    struct Case {
        VRSceneState state;
        bool lobby, tutorial, update;
        int offset;
    };
    // The first four cases each break one condition and stay at 1. The last breaks none and moves
    // to 2, which shows that the setup can turn at all.
    const Case cases[] = {{VRSceneState::VRE_FPR, true, false, false, 1},
                          {VRSceneState::VR_LOBBY, false, false, false, 1},
                          {VRSceneState::VR_LOBBY, true, true, false, 1},
                          {VRSceneState::VR_LOBBY, true, false, true, 1},
                          {VRSceneState::VR_LOBBY, true, false, false, 2}};
    for (const auto& c : cases) {
        scene->state = c.state;
        catalogue->lobby = c.lobby;
        tutorialOpen = c.tutorial;
        updateOpen = c.update;
        // Put back for each case, since the last tile would block the turn for a different reason.
        carousel->at = 1;
        nav->RotateSlideshowLeft();
        EXPECT_EQ(carousel->at, c.offset);
    }
}

// Starting a turn has to replace the one in progress. If both ran, the older would keep pulling
// towards yaw -20 while the newer went to -40.
TEST_F(NavTest, RotationLandsInAboutASecondAndASecondOneEndsAtItsOwnTarget) {
    BuildLobby(5);
    scene->state = VRSceneState::VR_LOBBY;
    carousel->at = 2;  // yaw 0
    nav->RotateSlideshowLeft();  // to yaw -20
    Frames(14, 0.05);            // 0.7 s
    const float midway = CarouselYaw();
    EXPECT_GT(midway, 340.0f);
    // After 0.7 s the carousel has left 0 but has not reached 340, so the second turn really does
    // interrupt the first.
    EXPECT_LT(midway, 359.0f);
    nav->RotateSlideshowLeft();  // to yaw -40, from where it stands
    // No frame lies between the call and this check: the new rotation takes its first step at
    // once.
    EXPECT_NE(CarouselYaw(), midway);
    Frames(5, 0.05);
    EXPECT_GT(CarouselYaw(), 321.0f);  // on its way from where the first one stood
    EXPECT_LT(CarouselYaw(), midway);
    // With the five frames before, this makes 1.1 s since the second turn, enough for it to land
    // on -40, read as 320.
    Frames(17, 0.05);
    EXPECT_NEAR(CarouselYaw(), 320.0f, 1e-3f);
    // Half a second more shows that nothing moves the carousel after it has landed.
    Frames(10, 0.05);
    EXPECT_NEAR(CarouselYaw(), 320.0f, 1e-3f);
    EXPECT_FALSE(nav->IsRunning(nav->rotator));
}

TEST_F(NavTest, StopRotatorHoldsTheCarouselWhereItIs) {
    BuildLobby(3);
    scene->state = VRSceneState::VR_LOBBY;
    nav->RotateSlideshowLeft();
    nav->RotateSlideshowLeft();
    // Half a second is part of a turn, so the stop catches the carousel between two tiles.
    Frames(10, 0.05);
    nav->StopRotator();
    nav->StopRotator();  // stopping a stopped rotation is nothing
    const float held = CarouselYaw();
    Frames(30, 0.05);
    EXPECT_EQ(CarouselYaw(), held);
    engine.DestroyImmediate(*carousel->parent);
    Frames(2, 0.05);  // a rotation of a carousel that is gone does nothing
}

TEST(AnimationCurveTest, EasesAndHoldsItsEnds) {
    auto ease = device::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    // The curve follows 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625. Times before the
    // first key or after the last return the value of that key.
    const std::pair<float, float> cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.15625f}, {0.5f, 0.5f},
                                             {0.75f, 0.84375f}, {1.0f, 1.0f}, {3.0f, 1.0f}};
    for (auto [t, v] : cases) EXPECT_NEAR(ease.Evaluate(t), v, 1e-6f) << t;
    // The arguments are start time, start value, end time and end value. The slope is (4 - 2) / 2
    // = 1, so time 0.5 gives 2.5.
    auto line = device::AnimationCurve::Linear(0.0f, 2.0f, 2.0f, 4.0f);
    EXPECT_NEAR(line.Evaluate(0.5f), 2.5f, 1e-6f);
    // A curve without keys evaluates to 0.
    EXPECT_EQ(device::AnimationCurve().Evaluate(0.5f), 0.0f);
}
