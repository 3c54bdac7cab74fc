/*
 * Checks how visible the gaze cursor is, and which rule decides it. The fader takes the alpha
 * either from the most visible marker or from the menu's pitch, and makes the cursor opaque while
 * it is switched off. The stereo swapper works on top of that from the same pitch: in the lobby it
 * changes the fader's mode, in the viewer it switches the fader on and off. Each test sets the
 * pitch or the markers, runs a frame and reads the cursor's alpha or the fader's state.
 */
#include "device/VR_UI_CursorFade.h"

#include "DeviceTestSupport.h"
#include "NeighbourDoubles.h"
#include "device/VR_UI_StereoSwapper.h"

using devicetest::FakeMarkers;
using devicetest::FakeMenu;
using device::VR_UI_CursorFade;
using FadeMode = device::VR_UI_CursorFade::FadeMode;
using Kind = device::IMarkerEvaluator::Kind;

namespace {

class CursorFadeTest : public devicetest::DeviceTest {
protected:
    engine::CanvasGroup* cursor = nullptr;
    FakeMenu* menu = nullptr;
    FakeMarkers* evaluators[5] = {};
    VR_UI_CursorFade* fader = nullptr;

    // The evaluators and the menu first: the fader finds them when it is made.
    void Build() {
        auto& scripts = engine.CreateObject("_Scripts");
        menu = &scripts.AddComponent<FakeMenu>();
        // The array index is the integer value of the kind, which Marker() relies on to find the
        // right evaluator.
        for (int k = 0; k < 5; ++k) evaluators[k] = &scripts.AddComponent<FakeMarkers>(static_cast<Kind>(k));
        auto& cursorObject = engine.CreateObject("Cursor");
        cursor = &cursorObject.AddComponent<engine::CanvasGroup>();
        auto& faderObject = engine.CreateObject("CursorFade");
        // The component is added while its object is inactive, so the cursor group is in place
        // before the fader first runs.
        faderObject.SetActive(false);
        fader = &faderObject.AddComponent<VR_UI_CursorFade>();
        fader->cgCursorCB = *cursor;
        faderObject.SetActive(true);
    }
    engine::SceneObject& Marker(Kind kind, float alpha, bool active = true) {
        auto& o = engine.CreateObject("Marker");
        o.SetActive(active);
        // Markers may be added after Build, because the evaluator's list is read anew for each
        // frame.
        evaluators[static_cast<int>(kind)]->markers.push_back({o, alpha});
        return o;
    }
};

}  // namespace

TEST_F(CursorFadeTest, MarkerModeFollowsTheMostVisibleActiveMarker) {
    Build();
    Frame();
    EXPECT_EQ(cursor->alpha(), 0.0f);  // no markers: invisible
    Marker(Kind::Hotspots, 0.3f);
    Marker(Kind::Videospots, 0.7f);
    Marker(Kind::Textspots, 0.9f, false);  // inactive: ignored
    Marker(Kind::Audspots, 0.5f);
    Frame();
    EXPECT_FLOAT_EQ(cursor->alpha(), 0.7f);
    fader->SetEnabled(false);
    // Switching off writes the opaque alpha at once, without waiting for a frame.
    EXPECT_EQ(cursor->alpha(), 1.0f);
    Frames(3);
    EXPECT_EQ(cursor->alpha(), 1.0f);  // off: opaque until switched on
    fader->SetEnabled(true);
    Frame();
    EXPECT_FLOAT_EQ(cursor->alpha(), 0.7f);
}

TEST_F(CursorFadeTest, AngleModeRampsWithThePitch) {
    Build();
    fader->SwapFadeMode(FadeMode::ANGLE);
    struct Case {
        float pitch;
        float evaluated;
        float shown;
    };
    // The alpha rises from 0 at 22.5 to 1 at 33 and falls back to 0 at 46. Pitch 27.75 is halfway
    // up, (27.75 - 22.5) / 10.5 = 0.5, and pitch 39 is 6 of 13 degrees down the other side.
    const Case cases[] = {{22.5f, 0.0f, 0.0f},         {33.0f, 1.0f, 1.0f}, {39.0f, 1.0f - 6.0f / 13.0f, 1.0f - 6.0f / 13.0f},
                          {46.0f, 0.0f, 0.0f},         {10.0f, -1.1904762f, 0.0f}, {350.0f, -23.384615f, 0.0f},
                          {27.75f, 0.5f, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        menu->pitch = c.pitch;
        Frame();
        // The fader keeps the unclamped result: pitch 10 gives -12.5 / 10.5, about -1.19, and only
        // the cursor's alpha is limited to 0.
        EXPECT_NEAR(fader->newAlpha, c.evaluated, 1e-4f);
        EXPECT_NEAR(cursor->alpha(), c.shown, 1e-5f);
    }
    // Equal thresholds make the ramp 0/0; the cursor then shows as 0.
    fader->minThresOuter = fader->midThresOuter = 33.0f;
    menu->pitch = 30.0f;
    Frame();
    EXPECT_EQ(cursor->alpha(), 0.0f);
}

// The delay is a timer of its own. Switching the fader off and on at 0.5 s neither stops nor
// restarts it, so the fader goes off 1 s after the first call.
TEST_F(CursorFadeTest, DelayedDisableIsNotCancelledBySwitchingOnAgain) {
    Build();
    fader->CallDelayedDisable(1.0f);
    Frames(10, 0.05);
    fader->SetEnabled(false);
    fader->SetEnabled(true);
    EXPECT_TRUE(fader->enabled());
    Frames(11, 0.05);
    EXPECT_FALSE(fader->enabled());
    EXPECT_EQ(cursor->alpha(), 1.0f);
}

namespace {

class StereoSwapperTest : public CursorFadeTest {
protected:
    devicetest::FakeSceneMaster* lobby = nullptr;
    devicetest::FakeStandaloneMaster* viewer = nullptr;
    devicetest::FakeMarkups* markups = nullptr;

    void BuildLobby() {
        Build();
        lobby = &engine.CreateObject("SceneMaster").AddComponent<devicetest::FakeSceneMaster>();
        // The swapper comes last, after the fader and the scene master whose state it follows.
        engine.CreateObject("Swapper").AddComponent<device::VR_UI_StereoSwapper>();
    }
    void BuildViewer() {
        Build();
        viewer = &engine.CreateObject("StandaloneViewMaster").AddComponent<devicetest::FakeStandaloneMaster>();
        markups = &engine.CreateObject("Markups").AddComponent<devicetest::FakeMarkups>();
        engine.CreateObject("Swapper").AddComponent<device::VR_UI_StereoSwapper>();
    }
};

}  // namespace

TEST_F(StereoSwapperTest, LobbyPicksTheRampInsideTheBandWhileARenderIsShown) {
    BuildLobby();
    lobby->state = device::VRSceneState::VRE_FPR;
    struct Case {
        float pitch;
        FadeMode mode;
    };
    // The upper limit of 44 is already outside the band while 43.99 is inside; the lower limit
    // lies above 34.
    const Case cases[] = {{34.0f, FadeMode::HOTSPOTS}, {39.0f, FadeMode::ANGLE}, {43.99f, FadeMode::ANGLE},
                          {44.0f, FadeMode::HOTSPOTS}, {0.0f, FadeMode::HOTSPOTS}, {359.0f, FadeMode::HOTSPOTS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        menu->pitch = c.pitch;
        Frame();
        EXPECT_EQ(fader->fadeMode, c.mode);
    }
    menu->pitch = 39.0f;
    Frame();
    Frame();  // the fader of this frame ran before the swapper: the next shows the ramp
    EXPECT_NEAR(cursor->alpha(), 1.0f - 6.0f / 13.0f, 1e-5f);
    EXPECT_TRUE(fader->enabled());  // the lobby never switches the fader

    for (auto state : {device::VRSceneState::VR_LOBBY, device::VRSceneState::VR_PANEL_DETAIL,
                       device::VRSceneState::STARTUP}) {
        lobby->state = state;
        // Pitch 10 would select HOTSPOTS if a render were shown, so an unchanged ANGLE proves that
        // the swapper did not act.
        menu->pitch = 10.0f;
        Frame();
        EXPECT_EQ(fader->fadeMode, FadeMode::ANGLE);  // left as it was
    }
}

TEST_F(StereoSwapperTest, ViewerSwitchesTheFaderByTheBand) {
    BuildViewer();
    // Pitch 35 counts as inside the band and 44 as outside. Neighbouring cases lie on different
    // sides, so every frame after the first has a change to write.
    const std::pair<float, bool> cases[] = {{10.0f, true}, {39.0f, false}, {44.0f, true}, {35.0f, false}, {300.0f, true}};
    for (auto [pitch, on] : cases) {
        SCOPED_TRACE(pitch);
        menu->pitch = pitch;
        Frame();
        EXPECT_EQ(fader->enabled(), on);
        EXPECT_EQ(fader->fadeMode, FadeMode::HOTSPOTS);
    }
}

// The swapper remembers which side of the band it last acted on and writes only when that changes.
// Under a markup it neither writes nor updates that memory.
TEST_F(StereoSwapperTest, ViewerLeavesTheSwitchAloneUnderAMarkup) {
    BuildViewer();
    menu->pitch = 10.0f;
    Frame();
    markups->active = true;
    menu->pitch = 39.0f;
    Frames(3);
    EXPECT_TRUE(fader->enabled());
    fader->SetEnabled(false);
    menu->pitch = 10.0f;
    Frames(3);
    EXPECT_FALSE(fader->enabled());
    markups->active = false;
    Frame();
    EXPECT_FALSE(fader->enabled());  // still outside the band as before the markup: no change to write
    // Entering the band writes off, which the fader already is. The swapper now remembers the
    // inside, so the next step out switches the fader on.
    menu->pitch = 39.0f;
    Frame();
    EXPECT_FALSE(fader->enabled());
    menu->pitch = 10.0f;
    Frame();
    EXPECT_TRUE(fader->enabled());
}

TEST_F(StereoSwapperTest, ViewerKeepsAPanelsSwitchOff) {
    BuildViewer();
    menu->pitch = 5.0f;
    Frame();
    EXPECT_TRUE(fader->enabled());
    // A panel opens over the render: it switches the fader off and freezes the menu's pitch.
    fader->SetEnabled(false);
    // The pitch has not moved, so the swapper has no change to write and the panel's choice stands
    // for as long as it is open.
    Frames(5);
    EXPECT_FALSE(fader->enabled());
    EXPECT_EQ(cursor->alpha(), 1.0f);  // opaque over the panel
    // The panel closes and switches the fader on again.
    fader->SetEnabled(true);
    Frame();
    EXPECT_TRUE(fader->enabled());
    // Looking down into the band and back still works.
    menu->pitch = 40.0f;
    Frame();
    EXPECT_FALSE(fader->enabled());
    menu->pitch = 5.0f;
    Frame();
    EXPECT_TRUE(fader->enabled());
}
