/*
 * Checks how hover, press and click events travel through a tree of scene objects, and which event
 * system and input module get to send them. A test builds canvases with the fixture's helpers,
 * aims the gaze, requests a press, release or click from the module and runs a frame. That frame
 * updates the hover first and then serves the request, so a request has no effect until Frame() is
 * called. Handlers append strings to the fixture's log, and the exact sequence is the expected
 * result.
 */
#include "engine/EventSystem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/Button.h"
#include "engine/Debug.h"
#include "engine/EventTrigger.h"

using namespace engine;
using enginetest::ClickLog;
using enginetest::Log;
using enginetest::PointerLog;
using enginetest::UiTest;

namespace {

class EventSystemTest : public UiTest {
protected:
    // Canvas at z = 3 with two panels; the gaze moves between their leaves.
    //   Canvas (handler)
    //     PanelA (handler) > RowA (handler) > LeafA (image, handler)
    //     PanelB (handler) > LeafB (image, handler)
    void BuildTwoPanels() {
        SceneObject& canvas = MakeCanvas("Canvas", {0, 0, 3}, {10, 4});
        canvas.AddComponent<PointerLog>(log);
        SceneObject& panelA = MakeNode(canvas, "PanelA");
        panelA.AddComponent<PointerLog>(log);
        SceneObject& rowA = MakeNode(panelA, "RowA");
        rowA.AddComponent<PointerLog>(log);
        MakeImage(rowA, "LeafA", {-2, 0, 0}).AddComponent<PointerLog>(log);
        SceneObject& panelB = MakeNode(canvas, "PanelB");
        panelB.AddComponent<PointerLog>(log);
        MakeImage(panelB, "LeafB", {2, 0, 0}).AddComponent<PointerLog>(log);
    }
};

TEST_F(EventSystemTest, ExitsGoToTheOldChainBeforeEntersToTheNewOne) {
    BuildTwoPanels();
    Aim({-2, 0, 3});
    Frame();
    EXPECT_EQ(log, (Log{"LeafA.Enter", "RowA.Enter", "PanelA.Enter", "Canvas.Enter"}));
    log.clear();

    Aim({2, 0, 3});
    Frame();
    // The canvas they share hears nothing.
    EXPECT_EQ(log, (Log{"LeafA.Exit", "RowA.Exit", "PanelA.Exit", "LeafB.Enter", "PanelB.Enter"}));
    log.clear();

    Aim({0, 1.9f, 3});  // only the canvas's rectangle is there, and it has no graphic
    Frame();
    // With nothing hit there is no shared ancestor to stop at, so this time the canvas is left as
    // well.
    EXPECT_EQ(log, (Log{"LeafB.Exit", "PanelB.Exit", "Canvas.Exit"}));
    EXPECT_FALSE(module.pointerEventData().pointerEnter);
    EXPECT_TRUE(module.pointerEventData().hovered.empty());
}

TEST_F(EventSystemTest, MovingBetweenPartsOfOneButtonKeepsItHovered) {
    SceneObject& canvas = MakeCanvas("Canvas", {0, 0, 3}, {10, 4});
    SceneObject& button = MakeImage(canvas, "Button", {0, 0, 0}, {4, 1});
    button.AddComponent<Button>();
    button.AddComponent<PointerLog>(log);
    MakeImage(button, "Label", {-1, 0, 0}, {1, 1}).AddComponent<PointerLog>(log);
    MakeImage(button, "Icon", {1, 0, 0}, {1, 1}).AddComponent<PointerLog>(log);

    // Label covers x from -1.5 to -0.5 and Icon from 0.5 to 1.5, while the button reaches from -2
    // to 2; x = 1.8 therefore hits the button alone.
    Aim({-1, 0, 3});
    Frame();
    EXPECT_EQ(module.currentClickHandler(), &button);
    Aim({1, 0, 3});
    Frame();
    Aim({1.8f, 0, 3});  // the button's own background
    Frame();
    // Button is the shared ancestor in both moves, so it hears one Enter and no Exit.
    EXPECT_EQ(log, (Log{"Label.Enter", "Button.Enter", "Label.Exit", "Icon.Enter", "Icon.Exit"}));
    EXPECT_EQ(module.currentClickHandler(), &button);
    EXPECT_EQ(button.GetComponent<Button>()->currentSelectionState(), SelectionState::Highlighted);
}

// One combination of switches for the tree Panel > Button > Row > Label; expected is empty where
// the click must reach neither the button nor the panel's ClickLog.
struct ClickCase {
    const char* name;
    bool panelInteractable;
    bool rowInteractable;
    bool rowIgnoresParents;
    bool buttonGroupIgnoresParents;
    bool buttonInteractable;
    Log expected;
};

TEST_F(EventSystemTest, ClicksBubbleToTheNearestHandlerWhereGroupsAllow) {
    // Both ends must allow the click: the groups from the hovered label upwards and those from the
    // button upwards. In the fourth case the row's group frees the label from the panel, but the
    // button's own chain still meets the non-interactable panel. In the fifth the button's group
    // cuts both chains off below the panel, so the click passes.
    const ClickCase cases[] = {
        {"all interactable", true, true, false, false, true, {"onClick"}},
        {"a non-interactable panel blocks", false, true, false, false, true, {}},
        {"a non-interactable row under the button blocks", true, false, false, false, true, {}},
        {"a row ignoring the panel does not free the button above it", false, true, true, false, true, {}},
        {"a group on the button ignoring the panel lets it through", false, true, false, true, true, {"onClick"}},
        {"the button itself not interactable", true, true, false, false, false, {}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        //   Panel (group, click handler) > Button (group, button) > Row (group, no handler) > Label (image)
        SceneObject& canvas = MakeCanvas("Canvas", {0, 0, 3});
        SceneObject& panel = MakeImage(canvas, "Panel", {0, 0, 0}, {3, 3});
        panel.AddComponent<CanvasGroup>().interactable = c.panelInteractable;
        panel.AddComponent<ClickLog>(log);
        SceneObject& buttonObject = MakeImage(panel, "Button", {0, 0, 0}, {2, 1});
        buttonObject.AddComponent<CanvasGroup>().ignoreParentGroups = c.buttonGroupIgnoresParents;
        auto& button = buttonObject.AddComponent<Button>();
        button.SetInteractable(c.buttonInteractable);
        button.onClick.AddListener([&] { log.push_back("onClick"); });
        SceneObject& row = MakeNode(buttonObject, "Row");
        auto& rowGroup = row.AddComponent<CanvasGroup>();
        rowGroup.interactable = c.rowInteractable;
        rowGroup.ignoreParentGroups = c.rowIgnoresParents;
        MakeImage(row, "Label", {0, 0, 0}, {1, 0.5f});

        // The first frame only establishes the hover; the assertion makes sure that the label, not
        // the button behind it, is where the click starts.
        Frame();
        ASSERT_EQ(module.pointerEventData().pointerEnter.get(), row.GetChild(0));
        module.RequestClick();
        Frame();
        EXPECT_EQ(log, c.expected);
        // Removed at once, or the next case's tree would share the spot with this one.
        engine.DestroyImmediate(canvas);
    }
}

TEST_F(EventSystemTest, TheNearestHandlerTakesTheClickEvenAnEventTriggerWithoutAClickEntry) {
    SceneObject& canvas = MakeCanvas("Canvas", {0, 0, 3});
    SceneObject& buttonObject = MakeImage(canvas, "Button", {0, 0, 0}, {2, 2});
    buttonObject.AddComponent<Button>().onClick.AddListener([&] { log.push_back("button"); });
    SceneObject& hotspot = MakeImage(buttonObject, "Hotspot", {0, 0, 0}, {1, 1});
    auto& trigger = hotspot.AddComponent<EventTrigger>();
    trigger.AddEntry(EventTriggerType::PointerEnter).callback.AddListener([&](PointerEventData&) {
        log.push_back("enter");
    });

    Frame();
    // Having an enabled EventTrigger is enough to count as the click handler, whatever its
    // entries: the hotspot takes the click, runs nothing, and the button above it in the tree does
    // not hear it.
    EXPECT_EQ(module.currentClickHandler(), &hotspot);
    EXPECT_FALSE(trigger.HasEntry(EventTriggerType::PointerClick));
    module.RequestClick();
    Frame();
    EXPECT_EQ(log, (Log{"enter"}));

    // A disabled trigger is passed over, so the same request now climbs to the button. The hover
    // has not changed, so "enter" is not repeated.
    trigger.SetEnabled(false);
    module.RequestClick();
    Frame();
    EXPECT_EQ(log, (Log{"enter", "button"}));
}

TEST_F(EventSystemTest, EventTriggerRunsEveryEntryOfTheKindInOrder) {
    SceneObject& canvas = MakeCanvas("Canvas", {0, 0, 3});
    auto& trigger = MakeImage(canvas, "Marker").AddComponent<EventTrigger>();
    auto add = [&](EventTriggerType type, std::string text) {
        // text is captured by value because the parameter is gone before the listener runs.
        trigger.AddEntry(type).callback.AddListener([this, text](PointerEventData&) { log.push_back(text); });
    };
    add(EventTriggerType::PointerClick, "click1");
    add(EventTriggerType::PointerEnter, "enter");
    add(EventTriggerType::PointerDown, "down");
    add(EventTriggerType::PointerUp, "up");
    add(EventTriggerType::PointerClick, "click2");
    add(EventTriggerType::PointerExit, "exit");
    // A listener that clears the whole list while it runs.
    trigger.AddEntry(EventTriggerType::PointerClick).callback.AddListener([&](PointerEventData&) {
        log.push_back("clear");
        trigger.triggers.clear();
    });
    // Added after the clearing entry, so its turn would come once the list is already empty.
    add(EventTriggerType::PointerClick, "never");

    Frame();
    module.RequestPress();
    Frame();
    module.RequestRelease();
    Frame();
    // Across kinds the order follows the events, not the list: "down" precedes "click1" though it
    // was added later. List order decides only among the click entries, and no exit arises because
    // the gaze stays.
    EXPECT_EQ(log, (Log{"enter", "down", "up", "click1", "click2", "clear"}));
    EXPECT_TRUE(trigger.triggers.empty());
}

TEST_F(EventSystemTest, PressAndReleaseOverTheSameHandlerClick) {
    SceneObject& canvas = MakeCanvas("Canvas", {0, 0, 3}, {10, 4});
    SceneObject& a = MakeImage(canvas, "A", {-2, 0, 0});
    a.AddComponent<PointerLog>(log);
    a.AddComponent<ClickLog>(log);
    SceneObject& b = MakeImage(canvas, "B", {2, 0, 0});
    b.AddComponent<PointerLog>(log);
    b.AddComponent<ClickLog>(log);

    Aim({-2, 0, 3});
    Frame();
    module.RequestPress();
    Frame();
    module.RequestRelease();
    Frame();
    EXPECT_EQ(log, (Log{"A.Enter", "A.Down", "A.Up", "A.Click"}));
    log.clear();

    module.RequestPress();
    Frame();
    // The move and the release fall into the same frame: hover is updated first, so A.Exit and
    // B.Enter come before A.Up. The press still belongs to A, and since B is a different handler
    // no click follows.
    Aim({2, 0, 3});
    module.RequestRelease();
    Frame();
    // Released elsewhere: the pressed object hears the release, nobody the click.
    EXPECT_EQ(log, (Log{"A.Down", "A.Exit", "B.Enter", "A.Up"}));
}

TEST_F(EventSystemTest, DestroyedHoveredObjectsAreSkippedSafely) {
    BuildTwoPanels();
    SceneObject* rowA = engine.Find("RowA");
    Aim({-2, 0, 3});
    Frame();
    log.clear();
    engine.DestroyImmediate(*rowA);  // takes LeafA with it
    Frame();
    // RowA and LeafA drop out of the remembered chain without an Exit; the survivors are left in
    // the usual order, from the leaf's side up.
    EXPECT_EQ(log, (Log{"PanelA.Exit", "Canvas.Exit"}));
    log.clear();
    Aim({2, 0, 3});
    Frame();
    EXPECT_EQ(log, (Log{"LeafB.Enter", "PanelB.Enter", "Canvas.Enter"}));
}

// Destroys its own object when entered, and fails when left.
class Fragile : public Component, public IPointerEnterHandler, public IPointerExitHandler {
public:
    explicit Fragile(Log& log) : log_(log) {}
    bool destroyOnEnter = false;
    void OnPointerEnter(PointerEventData&) override {
        log_.push_back(gameObject().name() + ".Enter");
        // Has to be the last statement: the object this component belongs to is gone when the call
        // returns.
        if (destroyOnEnter) engine().DestroyImmediate(gameObject());
    }
    void OnPointerExit(PointerEventData&) override { throw std::runtime_error("broken"); }

private:
    Log& log_;
};

TEST_F(EventSystemTest, HandlersMayDestroyTheirObjectsAndFailures) {
    ScopedLogCapture capture;
    SceneObject& canvas = MakeCanvas("Canvas", {0, 0, 3}, {10, 4});
    SceneObject& parent = MakeImage(canvas, "Parent", {-2, 0, 0}, {2, 2});
    parent.AddComponent<Fragile>(log);
    parent.AddComponent<PointerLog>(log);
    SceneObject& child = MakeImage(parent, "Child", {0, 0, 0});
    child.AddComponent<Fragile>(log).destroyOnEnter = true;
    child.AddComponent<PointerLog>(log);  // never reached: its object is gone

    Frame();
    Aim({-2, 0, 3});
    Frame();
    // Destroying the child ends its own dispatch but not the climb: the parent is still entered,
    // logged once by Fragile and once by PointerLog.
    EXPECT_EQ(log, (Log{"Child.Enter", "Parent.Enter", "Parent.Enter"}));
    log.clear();
    Aim({2, 0, 3});
    Frame();
    // The failing exit handler is logged; the other handler still hears it.
    EXPECT_EQ(log, (Log{"Parent.Exit"}));
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "Fragile:OnPointerExit: broken"));
}

TEST_F(EventSystemTest, OnlyTheFirstEventSystemAndItsFirstSupportedModuleRun) {
    class CountingModule : public BaseInputModule {
    public:
        int runs = 0;
        bool supported = true;
        void Process() override { ++runs; }
        bool IsModuleSupported() const override { return supported; }
    };
    // Switched off so that the choice falls on the counting modules added below.
    module.SetEnabled(false);
    auto& first = eventObject.AddComponent<CountingModule>();
    auto& second = eventObject.AddComponent<CountingModule>();
    SceneObject& other = engine.CreateObject("OtherEventSystem");
    other.AddComponent<EventSystem>();
    auto& otherModule = other.AddComponent<CountingModule>();

    Frame();
    first.supported = false;
    Frame();
    eventSystem.SetEnabled(false);
    Frame();
    // Three frames, one run each: first while it is supported, then second, then the other event
    // system's module once the earlier system is disabled. A different count would mean that a
    // module ran out of turn or was passed over.
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(second.runs, 1);
    EXPECT_EQ(otherModule.runs, 1);
    EXPECT_EQ(EventSystem::current(engine), other.GetComponent<EventSystem>());
}

}  // namespace
