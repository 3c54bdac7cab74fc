/*
 * Checks the fade overlay of each eye, first by running its routines directly and then through the
 * wrapper's ScreenFade, which drives both eyes. Time moves in fixed steps, so the alpha after any
 * number of frames can be worked out by hand. Several tests start one fade while another runs,
 * since the newer one has to win and keep its own pace. Two tests build the rig while a named
 * scene loads, because the overlay's first state depends on that scene.
 */
#include "device/VR_ScreenFade.h"

#include "DeviceTestSupport.h"
#include "device/PhoneViewerRig.h"
#include "device/VR_SDKWrapper.h"

using device::PhoneViewerRig;
using device::VR_ScreenFade;
using Mode = device::VR_SDKWrapper::ScreenFadeMode;

namespace {

// Frames of 1/8 s: fade times of whole eighths end exactly.
constexpr double kDt = 0.125;

class VR_ScreenFadeTest : public devicetest::DeviceTest {
protected:
    PhoneViewerRig rig;

    void Build() { rig = PhoneViewerRig::Build(engine); }
    void Eighths(int n) { Frames(n, kDt); }
    // Both eyes agree; the left one's state.
    bool drawn() const {
        // Reading one eye is only enough while both are in step, so the helper checks that too. It
        // needs both fades alive, so tests that remove one read the other directly.
        EXPECT_EQ(rig.leftFade->isFading, rig.rightFade->isFading);
        return rig.leftFade->isFading;
    }
    float alpha() const {
        EXPECT_FLOAT_EQ(rig.leftFade->VisibleAlpha(), rig.rightFade->VisibleAlpha());
        return rig.leftFade->VisibleAlpha();
    }
};

}  // namespace

TEST_F(VR_ScreenFadeTest, EyeFadesByModeAndClearFlag) {
    struct Case {
        const char* what;
        engine::Routine (*make)(VR_ScreenFade&);
        float startAlpha, firstFrameAlpha;
        int frames;
        bool endDrawn;
        float endAlpha;
    };
    // With a fade time of 0.5 s and frames of 0.125 s, each frame moves the alpha by 0.25 and a
    // fade takes four frames. The out-and-in case adds a pause of two frames between its fades,
    // ten in all.
    const Case cases[] = {
        {"in", [](VR_ScreenFade& f) { return f.FadeIn(false); }, 1.0f, 0.75f, 4, true, 0.0f},
        {"in, cleared", [](VR_ScreenFade& f) { return f.FadeIn(true); }, 1.0f, 0.75f, 4, false, 0.0f},
        {"out, held", [](VR_ScreenFade& f) { return f.FadeOut(false); }, 0.0f, 0.25f, 4, true, 1.0f},
        {"out, cleared", [](VR_ScreenFade& f) { return f.FadeOut(true); }, 0.0f, 0.25f, 4, false, 0.0f},
        {"out and in", [](VR_ScreenFade& f) { return f.FadeOutIn(); }, 0.0f, 0.25f, 4 + 2 + 4, false, 0.0f},
    };
    Build();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VR_ScreenFade& eye = *rig.leftFade;
        eye.fadeTime = 0.5f;
        eye.StartCoroutine(c.make(eye));
        // No frame has run yet: the routine does its first step inside StartCoroutine.
        EXPECT_TRUE(eye.isFading);
        EXPECT_FLOAT_EQ(eye.VisibleAlpha(), c.startAlpha);  // the start alpha shows at once
        Eighths(1);
        EXPECT_FLOAT_EQ(eye.VisibleAlpha(), c.firstFrameAlpha);
        Eighths(c.frames - 1);
        EXPECT_EQ(eye.isFading, c.endDrawn);
        EXPECT_FLOAT_EQ(eye.VisibleAlpha(), c.endAlpha);
        // Four more frames would show a routine that ran past its end and changed the drawn state.
        Eighths(4);  // nothing runs on
        EXPECT_EQ(eye.isFading, c.endDrawn);
    }
}

TEST_F(VR_ScreenFadeTest, FacadeFadesIgnoreTheClearFlag) {
    struct Case {
        Mode mode;
        bool clearFlag;
        bool endDrawn;
        float endAlpha;
    };
    // The pairs differ only in the clear flag and expect the same end. A fade-out stays drawn and
    // opaque even with the flag set, unlike the eye's own FadeOut(true).
    const Case cases[] = {{Mode::FadeIn, false, false, 0.0f},
                          {Mode::FadeIn, true, false, 0.0f},
                          {Mode::FadeOut, false, true, 1.0f},
                          {Mode::FadeOut, true, true, 1.0f},
                          {Mode::FadeOutIn, false, false, 0.0f},
                          {Mode::FadeOutIn, true, false, 0.0f}};
    Build();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.mode) << " " << c.clearFlag);
        rig.wrapper->ScreenFade(0.5f, c.mode, c.clearFlag);
        EXPECT_FLOAT_EQ(rig.leftFade->fadeTime, 0.5f);
        // Twelve frames outlast the longest case, which takes ten, so each case starts with no
        // fade running.
        Eighths(12);
        EXPECT_EQ(drawn(), c.endDrawn);
        EXPECT_FLOAT_EQ(alpha(), c.endAlpha);
    }
}

TEST_F(VR_ScreenFadeTest, FadeInInterruptingAFadeOutJumpsToOpaque) {
    Build();
    rig.wrapper->ScreenFade(0.5f, Mode::FadeOut, false);
    Eighths(2);
    EXPECT_FLOAT_EQ(alpha(), 0.5f);
    // The new fade does not continue from 0.5: it starts at its own start alpha of 1 within the
    // call.
    rig.wrapper->ScreenFade(0.5f, Mode::FadeIn, false);
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    Eighths(1);
    EXPECT_FLOAT_EQ(alpha(), 0.75f);  // one fade's pace, not two
    Eighths(3);
    EXPECT_FALSE(drawn());
}

TEST_F(VR_ScreenFadeTest, StoppedFadeOutKeepsItsAlpha) {
    Build();
    rig.wrapper->ScreenFade(0.5f, Mode::FadeOut, false);
    Eighths(3);
    // The wrapper holds one routine for each eye, and both have to be stopped or the eyes would
    // drift apart. Three of four steps were done, which leaves 0.75.
    rig.wrapper->StopCoroutine(rig.wrapper->screenFadeLEnumerator);
    rig.wrapper->StopCoroutine(rig.wrapper->screenFadeREnumerator);
    Eighths(4);
    EXPECT_TRUE(drawn());
    EXPECT_FLOAT_EQ(alpha(), 0.75f);
}

TEST_F(VR_ScreenFadeTest, MissingOverlayWarnsAndLeavesTheRunningFades) {
    Build();
    rig.wrapper->ScreenFade(0.5f, Mode::FadeOut, false);
    Eighths(2);
    engine.DestroyImmediate(*rig.rightFade);
    // The rig's pointer would otherwise still point to the destroyed component.
    rig.rightFade = nullptr;
    rig.wrapper->ScreenFade(1.0f, Mode::FadeIn, false);
    EXPECT_TRUE(logs->Contains(engine::LogLevel::Warning, "VR_SDKWrapper: No VR_ScreenFader attached to camera"));
    // The wrapper looks for both overlays before it writes to either, so the left eye keeps 0.5
    // and not the new 1.0.
    EXPECT_FLOAT_EQ(rig.leftFade->fadeTime, 0.5f);
    Eighths(2);
    EXPECT_TRUE(rig.leftFade->isFading);
    EXPECT_FLOAT_EQ(rig.leftFade->VisibleAlpha(), 1.0f);  // the fade-out went on to its end
}

TEST_F(VR_ScreenFadeTest, UnknownModeOnlySetsTheFadeTimes) {
    Build();
    // The value 3 selects no fade, yet the time is written to both eyes before the mode is looked
    // at.
    rig.wrapper->ScreenFade(0.75f, static_cast<Mode>(3), false);
    EXPECT_FLOAT_EQ(rig.leftFade->fadeTime, 0.75f);
    EXPECT_FLOAT_EQ(rig.rightFade->fadeTime, 0.75f);
    EXPECT_FALSE(drawn());
    EXPECT_TRUE(rig.wrapper->screenFadeLEnumerator.empty());
}

TEST_F(VR_ScreenFadeTest, FadeOutDuringTheChainedFadeInEndsHeld) {
    Build();
    rig.wrapper->ScreenFade(0.5f, Mode::FadeOutIn, false);
    Eighths(4 + 2 + 1);  // out, the pause, one step into the chained fade-in
    EXPECT_TRUE(drawn());
    EXPECT_LT(alpha(), 1.0f);
    // The chained fade-in is a second stage of the same effect, so stopping only the fade-out part
    // would let it go on and clear the screen.
    rig.wrapper->ScreenFade(0.5f, Mode::FadeOut, false);
    Eighths(12);
    EXPECT_TRUE(drawn());
    EXPECT_FLOAT_EQ(alpha(), 1.0f);

    // During the pause the chained fade-in has not begun; it never does.
    rig.wrapper->ScreenFade(0.5f, Mode::FadeOutIn, false);
    // Four frames of fade-out and one of the two pause frames.
    Eighths(4 + 1);
    rig.wrapper->ScreenFade(0.5f, Mode::FadeOut, false);
    Eighths(12);
    EXPECT_TRUE(drawn());
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
}

TEST_F(VR_ScreenFadeTest, ViewerSceneFadeInGivesWayToTheRigsFadeOut) {
    // The viewer scene fades in by itself over 2 s; at 0.5 s the viewer fades
    // out for a render change over 0.2 s: opaque 0.2 s later, and it stays so.
    PhoneViewerRig viewerRig;
    engine.AddScene("MainLobby", [](engine::Engine&) {});
    engine.AddScene("StandaloneViewer", [&](engine::Engine& e) { viewerRig = PhoneViewerRig::Build(e); });
    engine.LoadScene("StandaloneViewer");
    Frame(0.1);
    // The scene callback fills the local rig; copying it to the fixture lets drawn() and alpha()
    // read it.
    rig = viewerRig;
    EXPECT_TRUE(drawn());
    Frames(4, 0.1);
    // Five frames of 0.1 s are a quarter of the 2 s fade, so the alpha has gone from 1 to 0.75.
    EXPECT_NEAR(alpha(), 0.75f, 1e-5f);
    rig.wrapper->ScreenFade(0.2f, Mode::FadeOut, false);
    Frame(0.1);
    EXPECT_NEAR(alpha(), 0.5f, 1e-5f);
    Frame(0.1);
    EXPECT_NEAR(alpha(), 1.0f, 1e-5f);
    // Three more seconds go well past the end of the scene's own 2 s fade, which would have
    // cleared the overlay had it still been running.
    Frames(30, 0.1);
    EXPECT_TRUE(drawn());
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
}

TEST_F(VR_ScreenFadeTest, LobbyStartsOpaqueAndTheDebugKeyFadesOut) {
    PhoneViewerRig lobbyRig;
    engine.AddScene("MainLobby", [&](engine::Engine& e) { lobbyRig = PhoneViewerRig::Build(e); });
    engine.LoadScene("MainLobby");
    Frame(kDt);
    rig = lobbyRig;
    EXPECT_TRUE(drawn());
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    EXPECT_EQ(rig.leftFade->fadeMaterial->shaderName(), "Oculus/Unlit Transparent Color");
    EXPECT_EQ(rig.leftFade->OverlayColor()->r, 0.01f);

    // The overlay has to be cleared first, or the key's fade could not be told from the opaque
    // start.
    rig.wrapper->ScreenFade(0.25f, Mode::FadeIn, false);
    Eighths(3);
    EXPECT_FALSE(drawn());
    keys.Press(platform::Key::Keypad5);
    Eighths(1);
    EXPECT_TRUE(drawn());
    EXPECT_FLOAT_EQ(alpha(), 0.5f);  // over the 0.25 s the last fade set: halfway after one frame
    Eighths(3);
    EXPECT_FALSE(drawn());  // the debug fade clears at its end
}

TEST_F(VR_ScreenFadeTest, EyeDestroyedMidFadeEndsItsRoutineQuietly) {
    Build();
    rig.wrapper->ScreenFade(0.5f, Mode::FadeOutIn, false);
    Eighths(2);
    // The left eye gets the remaining frames and must finish its whole fade-out, pause and fade-in
    // without its partner.
    engine.Destroy(rig.rightFade->gameObject());
    Eighths(12);
    EXPECT_FALSE(rig.leftFade->isFading);
    EXPECT_EQ(logs->Count(engine::LogLevel::Warning), 0u);
}
