/*
 * Tests a button's listeners and the two ways it shows its state, by colour tint and by animator
 * triggers. In the tint and trigger tests a pointer is aimed at an image on a canvas, presses are
 * requested through the input module, and one frame carries them to the button before anything is
 * checked. The button works out a selection state from the pointer, its own flag and the groups
 * above it, then shows that state on the image or the animator. The listener list is tested alone,
 * for order and for what each kind of removal leaves.
 */
#include "engine/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/Animator.h"
#include "engine/ListenerList.h"

using namespace engine;
using enginetest::Log;
using enginetest::UiTest;

namespace {

class ButtonTest : public UiTest {};

TEST_F(ButtonTest, RemovingAllListenersKeepsTheSceneBoundOnes) {
    ListenerList<int> list;
    Log calls;
    list.AddListener([&](int v) { calls.push_back("runtime1:" + std::to_string(v)); });
    list.AddPersistentListener([&](int v) { calls.push_back("scene:" + std::to_string(v)); });
    const EventToken second = list.AddListener([&](int v) { calls.push_back("runtime2:" + std::to_string(v)); });
    auto& owner = engine.CreateObject("owner").AddComponent<enginetest::Recorder>(log);
    // Bound to the owner's lifetime: destroying the owner removes it, with no token to hand back.
    list.AddPersistentListener(owner.lifetime(), [&](int) { calls.push_back("owned"); });

    list.Invoke(1);
    list.RemoveListener(second);
    // Immediate, because no frame runs before the next Invoke.
    engine.DestroyImmediate(owner.gameObject());
    list.Invoke(2);
    list.RemoveAllListeners();
    list.Invoke(3);
    // Persistent listeners run before runtime ones, whatever the order they were added in:
    // runtime1 came first yet follows "scene" and "owned". The three rounds make four, two and one
    // calls.
    EXPECT_EQ(calls, (Log{"scene:1", "owned", "runtime1:1", "runtime2:1", "scene:2", "runtime1:2", "scene:3"}));
    // The owner's listener was persistent too, but it is no longer counted after the owner went.
    EXPECT_EQ(list.GetPersistentEventCount(), 1u);
    EXPECT_EQ(list.GetRuntimeEventCount(), 0u);
}

// Records every visual state change it is asked to show.
class LoggingButton : public Button {
public:
    // Keeps a reference, so the log must outlive the button.
    explicit LoggingButton(Log& states) : states_(states) {}

protected:
    void DoStateTransition(SelectionState state, bool instant) override {
        Button::DoStateTransition(state, instant);
        // Indexed by the enum's value, so the names must stay in the order of SelectionState. A
        // "!" marks an instant change.
        static const char* names[] = {"Normal", "Highlighted", "Pressed", "Disabled"};
        states_.push_back(std::string(names[static_cast<int>(state)]) + (instant ? "!" : ""));
    }

private:
    Log& states_;
};

TEST_F(ButtonTest, ColourTintFollowsThePointerAndTheGroups) {
    SceneObject& canvas = MakeCanvas("Canvas", {0, 0, 3}, {10, 4});
    SceneObject& panel = MakeNode(canvas, "Panel");
    // The group sits on the parent panel, so the button has to look up the tree to find itself
    // disabled.
    auto& group = panel.AddComponent<CanvasGroup>();
    SceneObject& object = MakeImage(panel, "Button", {0, 0, 0}, {2, 1});
    auto& image = *object.GetComponent<Image>();
    Log states;
    auto& button = object.AddComponent<LoggingButton>(states);
    // Each state gets its own colour, so the tint alone tells which one is shown; a multiplier of
    // 1 leaves the colours as they are.
    button.colors.normalColor = {1, 1, 1, 1};
    button.colors.highlightedColor = {1, 0, 0, 1};
    button.colors.pressedColor = {0, 1, 0, 1};
    button.colors.disabledColor = {0, 0, 1, 0.5f};
    button.colors.colorMultiplier = 1.0f;
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });

    struct Step {
        const char* name;
        std::function<void()> act;
        Color tint;
        SelectionState state;
    };
    // Each step builds on the one before: the pointer stays on the button from "pointer on" to the
    // last step, so enabling it again gives Highlighted, not Normal.
    const Step steps[] = {
        {"pointer away", [&] { Aim({4, 0, 3}); }, {1, 1, 1, 1}, SelectionState::Normal},
        {"pointer on", [&] { Aim({0, 0, 3}); }, {1, 0, 0, 1}, SelectionState::Highlighted},
        {"pressed", [&] { module.RequestPress(); }, {0, 1, 0, 1}, SelectionState::Pressed},
        {"released", [&] { module.RequestRelease(); }, {1, 0, 0, 1}, SelectionState::Highlighted},
        {"group not interactable", [&] { group.interactable = false; }, {0, 0, 1, 0.5f}, SelectionState::Disabled},
        {"clicked while disabled", [&] { module.RequestClick(); }, {0, 0, 1, 0.5f}, SelectionState::Disabled},
        {"group interactable again", [&] { group.interactable = true; }, {1, 0, 0, 1}, SelectionState::Highlighted},
        {"own flag off", [&] { button.SetInteractable(false); }, {0, 0, 1, 0.5f}, SelectionState::Disabled},
        {"own flag on, pointer away",
         [&] {
             // Both changes fall in one frame, yet the log ends with "Highlighted" and then
             // "Normal": the button is enabled with the pointer still on it before the pointer is
             // seen to leave.
             button.SetInteractable(true);
             Aim({4, 0, 3});
         },
         {1, 1, 1, 1},
         SelectionState::Normal},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        Frame();
        EXPECT_EQ(image.tintColor(), s.tint);
        EXPECT_EQ(button.currentSelectionState(), s.state);
    }
    // Released over the button: one click; none while disabled.
    EXPECT_EQ(clicks, 1);
    // Each change shown once; the first one instantly, on switching on.
    EXPECT_EQ(states, (Log{"Normal!", "Highlighted", "Pressed", "Highlighted", "Disabled", "Highlighted", "Disabled",
                           "Highlighted", "Normal"}));

    // Switched off, it leaves no tint behind.
    button.SetEnabled(false);
    // White is the neutral tint, since the tint is multiplied into the image's colour.
    EXPECT_EQ(image.tintColor(), Color::White());
}

TEST_F(ButtonTest, AnimationTransitionSetsTheStateTriggers) {
    auto controller = std::make_shared<AnimatorController>();
    // The triggers carry the names of the button's states, which is how the button addresses them.
    controller->AddTrigger("Normal").AddTrigger("Highlighted").AddTrigger("Pressed").AddTrigger("Disabled");
    controller->AddState("Normal").AddState("Highlighted").AddState("Pressed");
    controller->AddTransition(AnimatorController::AnyState, "Highlighted").When("Highlighted");
    controller->AddTransition(AnimatorController::AnyState, "Normal").When("Normal");

    SceneObject& canvas = MakeCanvas("Canvas", {0, 0, 3}, {10, 4});
    SceneObject& object = MakeImage(canvas, "Marker", {0, 0, 0}, {2, 1});
    auto& animator = object.AddComponent<Animator>(controller);
    auto& button = object.AddComponent<Button>();
    // Set before the first frame, so even the first state goes to the animator.
    button.transition = Selectable::Transition::Animation;

    Aim({4, 0, 3});
    Frame();
    EXPECT_EQ(animator.currentStateName(), "Normal");
    Aim({0, 0, 3});
    Frame();
    EXPECT_EQ(animator.currentStateName(), "Highlighted");
    // Taken by the transition, which is why it is no longer set.
    EXPECT_FALSE(animator.IsTriggerSet("Highlighted"));
    module.RequestPress();
    Frame();
    // No transition reads "Pressed": it stays set, the others were reset.
    EXPECT_TRUE(animator.IsTriggerSet("Pressed"));
    // Each change clears the other states' triggers, so an old one cannot pull the animator back
    // later.
    EXPECT_FALSE(animator.IsTriggerSet("Normal"));
    module.RequestRelease();
    Aim({4, 0, 3});
    Frame();
    EXPECT_EQ(animator.currentStateName(), "Normal");
    // Moving to Normal also clears the "Pressed" that no transition had used.
    EXPECT_FALSE(animator.IsTriggerSet("Pressed"));
}

}  // namespace
