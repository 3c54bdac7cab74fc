/*
 * Tests the animator's state machine by setting triggers and bools, stepping frames of known
 * length, and reading back the current state, the running blend and the state's clock. Setting a
 * parameter only stores it; transitions are looked for when a frame advances the animator. Most
 * tests share the Spinner controller and a log of stateEntered notices, and their expected values
 * rest on adding up the frame steps. The last two tests fix the animator's place within a frame:
 * what happens when one is switched on in mid-advance, and that it runs between update and late
 * update.
 */
#include "engine/Animator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EngineTestSupport.h"
#include "engine/Debug.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Log;

namespace {

// A spinner: Hidden -> Shown on "FadeIn", back on "FadeOut", 0.25 s blends.
std::shared_ptr<AnimatorController> Spinner() {
    auto c = std::make_shared<AnimatorController>();
    c->AddTrigger("FadeIn").AddTrigger("FadeOut").AddBool("Playing");
    // The second argument is the state's length in seconds, which turns its clock into normalized
    // time.
    c->AddState("Hidden").AddState("Shown", 1.0f).AddState("Pulse", 0.5f);
    c->AddTransition("Hidden", "Shown", 0.25f).When("FadeIn");
    c->AddTransition("Shown", "Hidden", 0.25f).When("FadeOut");
    // Needs both Playing and half of Shown's 1 s played. The way back from Pulse has no exit time,
    // so it is taken on the next frame.
    c->AddTransition("Shown", "Pulse").When("Playing").ExitTime(0.5f);
    c->AddTransition("Pulse", "Shown").WhenNot("Playing");
    return c;
}

class AnimatorTest : public EngineTest {
protected:
    SceneObject& object = engine.CreateObject("Spinner");
    Animator& animator = object.AddComponent<Animator>(Spinner());
    Log entered;

    void SetUp() override {
        // Subscribed before the first frame, which is when the default state is entered, so the
        // log starts with "Hidden".
        animator.stateEntered.Subscribe([this](const std::string& s) { entered.push_back(s); });
    }
};

TEST_F(AnimatorTest, ATriggerIsConsumedByTheTransitionThatTakesIt) {
    Frame();
    EXPECT_EQ(animator.currentStateName(), "Hidden");
    animator.SetTrigger("FadeIn");
    EXPECT_TRUE(animator.IsTriggerSet("FadeIn"));
    // 0.1 s into a 0.25 s blend: the trigger is used up when the blend starts, not when it ends.
    Frame(0.1);
    EXPECT_FALSE(animator.IsTriggerSet("FadeIn"));
    EXPECT_TRUE(animator.IsInTransition());
    EXPECT_EQ(animator.transitionName(), "Hidden -> Shown");
    EXPECT_EQ(animator.currentStateName(), "Hidden");  // until the blend ends
    EXPECT_EQ(animator.nextStateName(), "Shown");

    // A trigger with no transition from the current state waits for one.
    animator.SetTrigger("FadeOut");
    Frame(0.1);
    EXPECT_EQ(animator.transitionName(), "Hidden -> Shown");
    EXPECT_TRUE(animator.IsTriggerSet("FadeOut"));
    Frame(0.1);  // 0.3 s: the blend is over, and the waiting trigger is taken at once
    EXPECT_EQ(animator.currentStateName(), "Shown");
    EXPECT_EQ(animator.transitionName(), "Shown -> Hidden");
    EXPECT_FALSE(animator.IsTriggerSet("FadeOut"));
    // 0.4 s is more than the 0.25 s blend back.
    Frames(2, 0.2);
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_EQ(animator.transitionName(), "");
    EXPECT_EQ(animator.currentStateName(), "Hidden");
    EXPECT_EQ(entered, (Log{"Hidden", "Shown", "Hidden"}));
}

TEST_F(AnimatorTest, ResetTriggerCancelsAndBoolsWithExitTimeGate) {
    Frame();
    animator.SetTrigger("FadeIn");
    // No frame runs between set and reset, so the animator never sees the trigger.
    animator.ResetTrigger("FadeIn");
    Frame();
    EXPECT_EQ(animator.currentStateName(), "Hidden");

    animator.SetTrigger("FadeIn");
    Frames(2, 0.2);  // into Shown, 0.4 s played since the blend began
    ASSERT_EQ(animator.currentStateName(), "Shown");
    // Shown's clock has run since the blend began, so the blend counts towards its exit time.
    EXPECT_NEAR(animator.normalizedTime(), 0.4f, 1e-5f);
    animator.SetBool("Playing", true);
    // The exit time is tested against the clock at the start of the frame, 0.4. The step then
    // takes it to 0.6, which only the next frame sees.
    Frame(0.2);  // at 0.4 of 1 s: before the exit time
    EXPECT_EQ(animator.currentStateName(), "Shown");
    Frame(0.2);  // at 0.6: past it; no blend, so the switch is immediate
    EXPECT_EQ(animator.currentStateName(), "Pulse");
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_TRUE(animator.GetBool("Playing"));  // bools are not consumed
    animator.SetBool("Playing", false);
    Frame();
    EXPECT_EQ(animator.currentStateName(), "Shown");
    // The switch comes before the step is added, so the frame's 0.02 s already belongs to the new
    // state.
    EXPECT_NEAR(animator.currentStateTime(), 0.02f, 1e-6f);  // a new state, one frame in
}

TEST_F(AnimatorTest, SwitchingOnAgainStartsOverWithParametersCleared) {
    Frame();
    animator.SetTrigger("FadeIn");
    animator.SetBool("Playing", true);
    // The third frame starts at 0.4 and ends at 0.6, so Shown is still current even though Playing
    // is set; a fourth frame would move on to Pulse.
    Frames(3, 0.2);
    ASSERT_EQ(animator.currentStateName(), "Shown");
    animator.SetTrigger("FadeOut");

    object.SetActive(false);
    Frame();  // not advanced while off
    EXPECT_TRUE(animator.IsTriggerSet("FadeOut"));
    // The reset happens within this call: the checks below run before another frame.
    object.SetActive(true);
    EXPECT_EQ(animator.currentStateName(), "Hidden");
    EXPECT_FALSE(animator.IsTriggerSet("FadeOut"));
    EXPECT_FALSE(animator.GetBool("Playing"));
    Frame();
    EXPECT_EQ(animator.currentStateName(), "Hidden");
    EXPECT_EQ(entered, (Log{"Hidden", "Shown", "Hidden"}));  // the default state is entered again
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirstAndUnknownNamesWarn) {
    ScopedLogCapture capture;
    auto c = std::make_shared<AnimatorController>();
    c->AddTrigger("Normal").AddTrigger("Pressed");
    c->AddState("Normal").AddState("Highlighted").AddState("Pressed");
    c->AddTransition("Normal", "Highlighted").When("Pressed");
    // Competes with the transition above for the same trigger. It is added later but wins, because
    // any-state transitions are looked at first.
    c->AddTransition(AnimatorController::AnyState, "Pressed", 0.1f).When("Pressed");
    c->AddTransition(AnimatorController::AnyState, "Normal", 0.1f).When("Normal");
    // The target state does not exist. That gives a warning, and the other transitions still work.
    c->AddTransition("Pressed", "Nowhere").When("Normal");
    animator.SetController(c);

    Frame();
    animator.SetTrigger("Pressed");
    Frame();
    EXPECT_EQ(animator.transitionName(), "Normal -> Pressed");
    // 0.2 s ends the 0.1 s blend, so Pressed is the current state when the next trigger is set.
    Frames(2, 0.1);
    animator.SetTrigger("Normal");
    Frame();
    EXPECT_EQ(animator.transitionName(), "Pressed -> Normal");
    animator.SetTrigger("Missing");
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "no state for \"Pressed -> Nowhere\""));
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "no parameter \"Missing\""));
}

TEST_F(AnimatorTest, AnAnimatorSwitchedOnDuringTheAdvanceStartsNextFrame) {
    // `earlier` was made first, so it sorts before `animator`; switched on
    // from animator's notice, it must neither run twice nor make animator do so.
    object.SetActive(false);
    SceneObject& other = engine.CreateObject("Other");
    auto& later = other.AddComponent<Animator>(Spinner());
    Animator& earlier = animator;
    // Runs inside the first frame, when `later` enters its default state, so the other animator is
    // switched on in the middle of the advance.
    later.stateEntered.Subscribe([&](const std::string&) { object.SetActive(true); });
    Frame(0.1);
    EXPECT_NEAR(later.currentStateTime(), 0.1f, 1e-6f);
    // 0.1 here would mean it was stepped in the frame that switched it on; 0.2 for `later` would
    // mean it ran twice.
    EXPECT_NEAR(earlier.currentStateTime(), 0.0f, 1e-6f);
    Frame(0.1);
    EXPECT_NEAR(later.currentStateTime(), 0.2f, 1e-6f);
    EXPECT_NEAR(earlier.currentStateTime(), 0.1f, 1e-6f);
}

TEST_F(AnimatorTest, AdvancesAfterUpdateAndBeforeLateUpdate) {
    // Enters the default state first, so the driver's update has a state name to read.
    Frame();
    auto& driver = engine.CreateObject("Driver").AddComponent<enginetest::Recorder>(log);
    Log seen;
    driver.onUpdate = [&] {
        seen.push_back("update:" + animator.currentStateName());
        animator.SetTrigger("FadeIn");
    };
    driver.onLateUpdate = [&] { seen.push_back("late:" + std::string(animator.IsInTransition() ? "blend" : "-")); };
    Frame();
    // The trigger set in update is taken in the same frame, so the blend is already running at
    // late update.
    EXPECT_EQ(seen, (Log{"update:Hidden", "late:blend"}));
}

}  // namespace
