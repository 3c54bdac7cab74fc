/*
 * Simulates a gaze over UI objects and checks what the input module does with it: clicks by dwell
 * or controller, enter and exit calls, and the progress ring and reticle. Tests place images or
 * buttons, point the gaze with Look or LookAway and advance time in frames, since a new gaze
 * direction has no effect until the next frame. Clicks from the counted buttons go into one
 * counter in the fixture. A dwell click is due 2.75 s after the gaze reaches a handler and comes
 * on the first frame past that moment. The last test asks the ring directly which objects it fills
 * for.
 */
#include "device/VRGazeInputModule.h"

#include "GazeFixture.h"
#include "device/Neighbours.h"

using device::VRControlType;
using device::VRGazeInputModule;

namespace {

// A quarter second is exact in binary, so frame times land precisely on values such as 3.0 and a
// test can tell "at the due time" from "just after it".
constexpr double kDt = 0.25;

// Records pointer enter and exit per object, in order.
class Hover final : public engine::Component, public engine::IPointerEnterHandler, public engine::IPointerExitHandler {
public:
    explicit Hover(std::vector<std::string>& log) : log_(log) {}
    void OnPointerEnter(engine::PointerEventData&) override { log_.push_back("enter " + name()); }
    void OnPointerExit(engine::PointerEventData&) override { log_.push_back("exit " + name()); }

private:
    std::vector<std::string>& log_;
};

class GazeInputTest : public devicetest::GazeTest {
protected:
    int clicks = 0;
    engine::Button* button = nullptr;

    // Hands back the same button so that the call can wrap AddButton. Buttons counted this way
    // share one counter, even when one replaces another.
    engine::Button& ClickCounted(engine::Button& b) {
        b.onClick.AddListener([this] { ++clicks; });
        return b;
    }
    // Frames of 0.25 s until real time reaches `t`; the clicks counted in each.
    std::vector<int> RunTo(double t) {
        std::vector<int> perFrame;
        // The small margin keeps a rounding error in the clock from adding one frame too many.
        while (now() + 1e-9 < t) {
            const int before = clicks;
            Frame(kDt);
            perFrame.push_back(clicks - before);
        }
        return perFrame;
    }
};

}  // namespace

TEST_F(GazeInputTest, DwellClicksOnceJustAfterItsTimeAndAgainAfterLookingAway) {
    button = &ClickCounted(AddButton("Button", 0, 0, 2, 1));
    Look(0, 0);
    Frame(kDt);  // the gaze reaches the button at 0.25 s: the click is due after 3.0 s
    EXPECT_EQ(gim->currentLookAtHandler.get(), &button->gameObject());
    EXPECT_FLOAT_EQ(gim->currentLookAtHandlerClickTime, 3.0f);
    RunTo(3.0);
    EXPECT_EQ(clicks, 0);  // not at exactly the dwell time
    Frame(kDt);
    EXPECT_EQ(clicks, 1);
    // The marker takes the place of the due time, so a gaze that stays cannot click again; looking
    // away sets it back to 0 and allows a new dwell.
    EXPECT_EQ(gim->currentLookAtHandlerClickTime, VRGazeInputModule::kFired);
    RunTo(10.0);
    EXPECT_EQ(clicks, 1);  // held on: no second click

    LookAway();
    Frame(kDt);
    EXPECT_EQ(gim->currentLookAtHandlerClickTime, 0.0f);
    EXPECT_FALSE(gim->currentLookAtHandler);
    Look(0, 0);
    Frame(kDt);  // back at 10.5 s
    // Seen again at 10.5 s, the button is due at 10.5 + 2.75 = 13.25 s. That frame must not click
    // yet; the one at 13.5 s does.
    RunTo(13.25);
    EXPECT_EQ(clicks, 1);
    Frame(kDt);
    EXPECT_EQ(clicks, 2);
}

TEST_F(GazeInputTest, ChildrenOfOneHandlerShareTheDwell) {
    button = &ClickCounted(AddButton("Button", 0, 0, 6, 2));
    AddImage("Icon", -2, 0, 1.5f, 1.5f, &button->gameObject());
    AddImage("Label", 2, 0, 1.5f, 1.5f, &button->gameObject());
    Look(-2, 0);
    Frame(kDt);
    EXPECT_EQ(gim->raycastResults().front().gameObject->name(), "Icon");
    // The gaze moves from Icon to Label to the background by 2.25 s. The hit object changes each
    // time, but the handler stays the button, so the due time remains 3.0.
    RunTo(1.75);
    Look(2, 0);
    Frame(kDt);
    EXPECT_EQ(gim->raycastResults().front().gameObject->name(), "Label");
    Look(0, 0);  // the button's own background between them
    Frame(kDt);
    EXPECT_FLOAT_EQ(gim->currentLookAtHandlerClickTime, 3.0f);
    // The ring starts 0.5 s after the gaze arrived at 0.25 s and takes 2 s to fill: at 2.25 s it
    // stands at (2.25 - 0.75) / 2 = 0.75.
    EXPECT_NEAR(fill(), (now() - 0.75) / 2.0, 1e-5);
    RunTo(3.0);
    EXPECT_EQ(clicks, 0);
    Frame(kDt);
    EXPECT_EQ(clicks, 1);
}

TEST_F(GazeInputTest, ButtonOverItsPanelAtEqualDistanceStaysClickable) {
    AddImage("Panel", 0, 0, 8, 6);  // drawn first, behind
    button = &ClickCounted(AddButton("Button", 0, 0, 2, 1));
    Look(0, 0);
    Frame(kDt);
    ASSERT_EQ(gim->raycastResults().size(), 2u);
    // With equal distances, depth cannot decide; the button has to come first because it is drawn
    // later.
    EXPECT_EQ(gim->raycastResults()[0].distance, gim->raycastResults()[1].distance);
    EXPECT_EQ(gim->raycastResults().front().gameObject.get(), &button->gameObject());
    RunTo(3.25);
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(fill(), 1.0f);
}

TEST_F(GazeInputTest, ModeClickKeepsHoverButNeverClicksByDwell) {
    std::vector<std::string> hover;
    button = &ClickCounted(AddButton("Button", 0, 0, 2, 1));
    button->gameObject().AddComponent<Hover>(hover);
    gim->mode = VRGazeInputModule::Mode::Click;
    Look(0, 0);
    // Long past any dwell. The many frames on the same object must still log a single enter.
    RunTo(8.0);
    LookAway();
    Frame(kDt);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(hover, (std::vector<std::string>{"enter Button", "exit Button"}));
}

TEST_F(GazeInputTest, ControllerClicksOnThePressOnly) {
    config.SetControlType(VRControlType::CONTROLLER);
    headset.active = platform::HeadsetController::RTrackedRemote;
    button = &ClickCounted(AddButton("Button", 0, 0, 2, 1));
    Look(0, 0);
    RunTo(6.0);
    EXPECT_EQ(clicks, 0);  // no dwell
    struct Press {
        platform::HeadsetButton button;
        int clicks;
    };
    // The counts are running totals: the trigger brings them to 1 and the touchpad to 2, so either
    // button clicks on its own.
    for (Press p : {Press{platform::HeadsetButton::PrimaryIndexTrigger, 1}, Press{platform::HeadsetButton::PrimaryTouchpad, 2}}) {
        headset.PressDown(p.button);
        Frame(kDt);
        EXPECT_EQ(clicks, p.clicks);
        Frame(kDt);
        EXPECT_EQ(clicks, p.clicks);  // the press is one frame's
    }
    LookAway();
    // One frame passes before the press, so the module has already let go of the button when the
    // trigger goes down.
    Frame(kDt);
    headset.PressDown(platform::HeadsetButton::PrimaryIndexTrigger);
    Frame(kDt);
    EXPECT_EQ(clicks, 2);  // nothing clickable in view
}

TEST_F(GazeInputTest, RingFillsByItsFormulaAndStaysFullAfterTheClick) {
    button = &ClickCounted(AddButton("Button", 0, 0, 2, 1));
    Look(0, 0);
    Frame(kDt);  // reached at 0.25 s
    const double reached = now();
    struct Step {
        double after;  // seconds since the gaze reached the button
        float fill;
        bool shown;
    };
    // The fill is (after - 0.5) / 2, held between 0 and 1: 0.4 gives 0 with the ring hidden, 1.5
    // gives 0.5, and 2.625 would give 1.06 and is capped at 1. The click falls between the last
    // two steps.
    const Step steps[] = {{0.4, 0.0f, false}, {1.5, 0.5f, true}, {2.625, 1.0f, true}, {3.0, 1.0f, true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.after);
        // One frame as long as the gap to the wanted moment, so the steps need not be multiples of
        // kDt.
        Frame(reached + s.after - now());
        EXPECT_NEAR(fill(), s.fill, 1e-5f);
        EXPECT_EQ(ringImage->enabled(), s.shown);
    }
    EXPECT_EQ(clicks, 1);
    LookAway();
    Frame(kDt);
    EXPECT_EQ(fill(), 0.0f);
}

TEST_F(GazeInputTest, DormantTargetShowsNoRingButIsClicked) {
    button = &ClickCounted(AddButton("Button", 0, 0, 2, 1));
    button->gameObject().SetTag("Dormant");
    Look(0, 0);
    // An ordinary button would show 0.375 at 1.5 s and 0.875 at 2.5 s, so an empty ring here is
    // due to the tag.
    for (double t : {1.5, 2.5}) {
        RunTo(t);
        EXPECT_EQ(fill(), 0.0f);
    }
    RunTo(3.25);
    EXPECT_EQ(clicks, 1);
}

TEST_F(GazeInputTest, PanelBackgroundHoversTheReticleAndLeavesTheRingEmpty) {
    AddImage("Panel", 0, 0, 8, 6);
    Look(0, 0);
    Frame(kDt);
    EXPECT_TRUE(reticle->isHovering);
    Frame(kDt);  // the animator takes the trigger at its next step
    EXPECT_EQ(reticleAnimator->currentStateName(), "Hover");
    EXPECT_EQ(fill(), 0.0f);
    // The panel is hit but handles no click, so the reticle reacts while no dwell starts.
    EXPECT_FALSE(gim->currentLookAtHandler);
    LookAway();
    Frame(kDt);
    Frame(kDt);
    EXPECT_FALSE(reticle->isHovering);
    EXPECT_EQ(reticleAnimator->currentStateName(), "Idle");
}

TEST_F(GazeInputTest, ExitComesBeforeEnterBetweenNeighbours) {
    std::vector<std::string> hover;
    AddImage("A", -2, 0, 2, 2).gameObject().AddComponent<Hover>(hover);
    AddImage("B", 2, 0, 2, 2).gameObject().AddComponent<Hover>(hover);
    Look(-2, 0);
    Frame(kDt);
    // The gaze jumps from A to B within one frame, so both calls happen in that frame and their
    // order shows.
    Look(2, 0);
    Frame(kDt);
    EXPECT_EQ(hover, (std::vector<std::string>{"enter A", "exit A", "enter B"}));
}

TEST_F(GazeInputTest, ReplacedHandlerStartsItsOwnDwell) {
    button = &ClickCounted(AddButton("Button", 0, 0, 2, 1));
    Look(0, 0);
    RunTo(2.0);
    // No frame runs between removal and replacement, so the module never sees an empty view. The
    // new button must not inherit the due time of 3.0: seen at 2.25 s, it is due at 5.0 s and
    // clicked at 5.25 s.
    engine.DestroyImmediate(button->gameObject());
    button = &ClickCounted(AddButton("Button", 0, 0, 2, 1));
    Frame(kDt);  // the new one is seen at 2.25 s
    RunTo(5.0);
    EXPECT_EQ(clicks, 0);
    Frame(kDt);
    EXPECT_EQ(clicks, 1);
}

TEST_F(GazeInputTest, RingTargetsByKind) {
    struct Case {
        const char* what;
        void (*make)(engine::SceneObject&);
        bool target;
    };
    // A click handler, a button on the object or its parent, or the ring target component makes a
    // target. A trigger with only a hover entry does not, and the Dormant tag overrides a button.
    const Case cases[] = {
        {"plain image", [](engine::SceneObject&) {}, false},
        {"click trigger",
         [](engine::SceneObject& o) {
             o.AddComponent<engine::EventTrigger>().AddEntry(engine::EventTriggerType::PointerClick);
         },
         true},
        {"hover-only trigger",
         [](engine::SceneObject& o) {
             o.AddComponent<engine::EventTrigger>().AddEntry(engine::EventTriggerType::PointerEnter);
         },
         false},
        {"button", [](engine::SceneObject& o) { o.AddComponent<engine::Button>(); }, true},
        {"child of a button", [](engine::SceneObject& o) { o.parent()->AddComponent<engine::Button>(); }, true},
        {"tile button", [](engine::SceneObject& o) { o.AddComponent<device::IDwellRingTarget>(); }, true},
        {"dormant button",
         [](engine::SceneObject& o) {
             o.AddComponent<engine::Button>();
             o.SetTag("Dormant");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& parent = engine.CreateObject("Parent");
        auto& object = engine.CreateObject("Object", &parent);
        c.make(object);
        EXPECT_EQ(device::CircularSlider::IsRingTarget(object), c.target);
        // Removes the child along with the parent, including a button that a row added to the
        // parent.
        engine.DestroyImmediate(parent);
    }
}
