// Keys and headset buttons that went down read so during one frame only.
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/EngineTestSupport.h"
#include "platform/Display.h"
#include "platform/HeadsetRuntime.h"
#include "platform/KeyboardState.h"

using platform::HeadsetButton;
using platform::HeadsetController;
using platform::Key;

// The engine, the log and Frame() used below come from the base fixture.
class FrameInputsTest : public enginetest::EngineTest {};

TEST_F(FrameInputsTest, KeyGoesDownForTheNextFrameOnlyAndIsHeldUntilReleased) {
    platform::KeyboardState keys;
    std::vector<std::pair<bool, bool>> seen;  // down, held per frame
    auto& probe = engine.CreateObject().AddComponent<enginetest::Recorder>(log);
    // Sampling happens inside an update, so each pair is what a component would see during that
    // frame.
    probe.onUpdate = [&] { seen.emplace_back(keys.GetKeyDown(Key::LeftArrow), keys.GetKey(Key::LeftArrow)); };
    Frame();
    keys.Press(Key::LeftArrow);
    Frame();
    keys.Press(Key::LeftArrow);  // a repeat while held is no new press
    Frame();
    keys.Release(Key::LeftArrow);
    Frame();
    keys.Press(Key::LeftArrow);
    Frame();
    // The five frames in turn: nothing pressed, pressed, pressed again while held, released,
    // pressed anew. Only the second and the fifth count as going down.
    const std::vector<std::pair<bool, bool>> expected{
        {false, false}, {true, true}, {false, true}, {false, false}, {true, true}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(keys.GetKeyDown(Key::RightArrow));
}

TEST_F(FrameInputsTest, FakeControllerPressesReachOnlyTheActiveController) {
    platform::FakeHeadsetRuntime runtime;
    Frame();
    // This press comes before a controller is made active, and it must not show up under None.
    runtime.PressDown(HeadsetButton::PrimaryIndexTrigger);
    Frame();
    EXPECT_FALSE(runtime.GetDown(HeadsetButton::PrimaryIndexTrigger, HeadsetController::None));

    runtime.active = HeadsetController::RTrackedRemote;
    runtime.PressDown(HeadsetButton::PrimaryIndexTrigger);
    Frame();
    EXPECT_TRUE(runtime.GetDown(HeadsetButton::PrimaryIndexTrigger, HeadsetController::RTrackedRemote));
    EXPECT_FALSE(runtime.GetDown(HeadsetButton::PrimaryTouchpad, HeadsetController::RTrackedRemote));
    EXPECT_FALSE(runtime.GetDown(HeadsetButton::PrimaryIndexTrigger, HeadsetController::LTrackedRemote));
    // One more frame ends the down state without any release call.
    Frame();
    EXPECT_FALSE(runtime.GetDown(HeadsetButton::PrimaryIndexTrigger, HeadsetController::RTrackedRemote));
}

TEST(DisplayTest, UnknownDpiFallsBackWithAWarning) {
    struct Case {
        float dpi;
        float expected;
        bool warns;
    };
    // NaN and infinity need their own rows: comparisons such as dpi <= 0 are false for both, so a
    // check for positive values alone would let them through.
    const Case cases[] = {{480.0f, 480.0f, false}, {0.0f, 400.0f, true}, {-3.0f, 400.0f, true},
                          {std::numeric_limits<float>::quiet_NaN(), 400.0f, true},
                          {std::numeric_limits<float>::infinity(), 400.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        // A new capture for each case keeps a warning from an earlier row from counting for this
        // one.
        engine::ScopedLogCapture capture;
        platform::Display d;
        d.dpi = c.dpi;
        EXPECT_EQ(d.DpiOrDefault(), c.expected);
        EXPECT_EQ(capture->Contains(engine::LogLevel::Warning, "Display: unknown screen dpi, using 400"), c.warns);
    }
}
