/*
 * Checks how window events turn into keyboard state, the headset trigger and head movement. Each
 * test feeds events to the input between two frames, steps the engine once, then reads the shared
 * keyboard, headset and mouse-head objects the input wrote to. A press shows for one frame while a
 * held key lasts until its release, and the returned result carries the requests meant for the
 * window: capture or free the mouse, and quit.
 */
#include "app/WindowInput.h"

#include <gtest/gtest.h>

#include "engine/Clock.h"
#include "engine/Engine.h"

using app::WindowInput;
using platform::HeadsetButton;
using platform::HeadsetController;
using platform::Key;
using render::WindowEvents;

namespace {

class WindowInputTest : public ::testing::Test {
protected:
    // Applies the events between two frames and moves on to the next frame.
    WindowInput::Result Between(const WindowEvents& events) {
        // Events go in before the step, so a press made here still reads as new after it; the next
        // call's step ends that.
        auto result = input.Apply(events);
        clock.Advance(0.02);
        engine.Step();
        return result;
    }
    static WindowEvents KeysDown(std::vector<std::string> names) {
        WindowEvents e;
        e.keysDown = std::move(names);
        return e;
    }
    bool TriggerDown() const { return headset.GetDown(HeadsetButton::PrimaryIndexTrigger, HeadsetController::None); }

    // Order matters: the engine is built on the clock, and the input on the keyboard, headset and
    // mouse head, so each must be declared before its user.
    engine::ManualClock clock;
    engine::Engine engine{clock};
    platform::KeyboardState keys;
    app::DesktopHeadsetRuntime headset;
    app::MouseHeadTracker mouse;
    WindowInput input{keys, headset, &mouse};
};

}  // namespace

TEST_F(WindowInputTest, NamedKeysReachTheKeyboardForOneFrame) {
    struct Case {
        const char* name;
        Key key;
    };
    const Case cases[] = {
        {"Left", Key::LeftArrow}, {"Right", Key::RightArrow}, {"Keypad 5", Key::Keypad5}, {"V", Key::V},
        {"Keypad 4", Key::Keypad4}, {"Keypad 8", Key::Keypad8}, {"Tab", Key::Tab},          {"K", Key::K}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Between(KeysDown({c.name}));
        EXPECT_TRUE(keys.GetKeyDown(c.key));
        EXPECT_TRUE(keys.GetKey(c.key));
        Between({});
        EXPECT_FALSE(keys.GetKeyDown(c.key));
        EXPECT_TRUE(keys.GetKey(c.key)) << "held until released";
        WindowEvents up;
        up.keysUp = {c.name};
        Between(up);
        EXPECT_FALSE(keys.GetKey(c.key));
    }
    // Keys outside the table must not fall through to one of the mapped ones.
    Between(KeysDown({"A", "Return"}));
    for (Key k : {Key::LeftArrow, Key::RightArrow, Key::Keypad5, Key::V}) EXPECT_FALSE(keys.GetKeyDown(k));
}

TEST_F(WindowInputTest, SpaceAndTheMouseButtonAreTheTrigger) {
    Between(KeysDown({"Space"}));
    EXPECT_TRUE(TriggerDown());
    EXPECT_TRUE(headset.GetDown(HeadsetButton::PrimaryIndexTrigger, HeadsetController::RTrackedRemote))
        << "whichever controller is asked about";
    EXPECT_FALSE(headset.GetDown(HeadsetButton::PrimaryTouchpad, HeadsetController::None));
    Between({});
    EXPECT_FALSE(TriggerDown());

    WindowEvents click;
    // The primary button is 1; listing 3 ahead of it shows that another button in the same frame
    // does not hide it.
    click.mouseButtonsDown = {3, 1};
    Between(click);
    EXPECT_TRUE(TriggerDown());
    EXPECT_FALSE(headset.IsControllerConnected(HeadsetController::RTrackedRemote));
    EXPECT_TRUE(keys.GetKeyDown(Key::MousePrimary)) << "the primary button reads as pressed too";
    WindowEvents release;
    release.mouseButtonsUp = {1};
    Between(release);
    EXPECT_FALSE(keys.GetKey(Key::MousePrimary));
}

TEST_F(WindowInputTest, CapturedMouseTurnsTheHeadAndEscapeLetsItGo) {
    WindowEvents motion;
    motion.mouseDeltaX = 100;
    motion.mouseDeltaY = -20;
    Between(motion);
    // Motion turns the head by 0.15 per unit: 100 gives a yaw of 15, and -20 a pitch of -3.
    EXPECT_FLOAT_EQ(mouse.yaw(), 15.0f);
    EXPECT_FLOAT_EQ(mouse.pitch(), -3.0f);

    auto result = Between(KeysDown({"Escape"}));
    // The request is optional: no value means no change, so its presence is asserted before it is
    // read as false, meaning let go.
    ASSERT_TRUE(result.captureMouse);
    EXPECT_FALSE(*result.captureMouse);
    EXPECT_FALSE(input.mouseCaptured());
    Between(motion);
    EXPECT_FLOAT_EQ(mouse.yaw(), 15.0f) << "a free mouse leaves the head alone";

    // The click that takes the mouse back is no trigger.
    WindowEvents click;
    click.mouseButtonsDown = {1};
    result = Between(click);
    ASSERT_TRUE(result.captureMouse);
    EXPECT_TRUE(*result.captureMouse);
    EXPECT_FALSE(TriggerDown());
    EXPECT_FALSE(keys.GetKeyDown(Key::MousePrimary));

    Between(KeysDown({"R"}));
    EXPECT_EQ(mouse.yaw(), 0.0f);
    EXPECT_EQ(mouse.pitch(), 0.0f);
}

TEST_F(WindowInputTest, ClosingTheWindowAsksToQuit) {
    EXPECT_FALSE(Between({}).quit);
    WindowEvents close;
    close.quit = true;
    EXPECT_TRUE(Between(close).quit);

    // Without a mouse head (a script moves it) motion and R change nothing and break nothing.
    WindowInput scripted{keys, headset, nullptr};
    WindowEvents motion = KeysDown({"R"});
    motion.mouseDeltaX = 50;
    EXPECT_FALSE(scripted.Apply(motion).quit);
}
