/*
 * Follows toasts from the request to the screen. The toaster keeps a queue, loaf(), and survives
 * scene loads, while the panel that shows the toasts belongs to a scene and is replaced with it.
 * The tests queue toasts, run frames, and load scenes or remove panels in between, then check what
 * was shown and what is still waiting. Both scenes build the same objects, so loading the other
 * one simply swaps in a fresh panel.
 */
#include "ui/VR_Gui_Toaster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/Text.h"
#include "ui/PanelTemplates.h"
#include "ui/VR_Gui_Toast.h"

namespace ui {
namespace {

// Records, frame by frame, which toast text the panel shows at what alpha.
struct Shown {
    double time;
    std::string text;
    float alpha;
};

// Registers the templates and both scenes but loads neither, so that a test decides whether a
// panel exists before or after the first request.
class ToastTest : public uitest::UiTest {
protected:
    ToastTest() {
        PanelTemplates::Register(engine);
        engine.AddScene("Lobby", [](engine::Engine& e) { Build(e); });
        engine.AddScene("Viewer", [](engine::Engine& e) { Build(e); });
    }
    static void Build(engine::Engine& e) {
        e.Instantiate(PanelTemplates::kToast, &e.CreateObject("UI"));
        auto& icon = e.CreateObject("Icon_star");
        icon.SetActive(false);
    }
    // Looked up anew on each call, because a scene load replaces the panel and a stored pointer
    // would go stale.
    VR_Gui_Toast* Panel() { return engine.FindObjectOfType<VR_Gui_Toast>(true); }
    engine::SceneObject* Icon(const char* name) {
        VR_Gui_Toast* p = Panel();
        return p ? p->gameObject().FindChild(name) : nullptr;
    }
    // Runs frames for `seconds`, noting every frame whose panel shows something.
    std::vector<Shown> Watch(double seconds, double dt = 0.02) {
        std::vector<Shown> out;
        // Adding 0.5 rounds to the nearest frame count; the cast alone would lose a frame when the
        // quotient falls just short of a whole number. Three seconds at 0.02 make 150 frames.
        const int frames = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < frames; ++i) {
            Frame(dt);
            VR_Gui_Toast* p = Panel();
            // Frames without a visible panel leave no entry, but time goes on, so a pause between
            // toasts appears as a jump in time.
            if (!p || !p->cg_Panel || p->cg_Panel->alpha() <= 0.0f) continue;
            out.push_back({engine.frameTime().time, p->txtMessage->text(), p->cg_Panel->alpha()});
        }
        return out;
    }
};

TEST_F(ToastTest, ToastsRaisedTogetherShowOneAfterAnotherInOrder) {
    engine.LoadScene(0);
    // Asked for in the frame that makes the toaster, before its first frame.
    VR_Gui_Toaster::instance().Toast("first", "");
    VR_Gui_Toaster::instance().Toast("<b>Ann</b> is now the Presenter", "");
    VR_Gui_Toaster::instance().Toast("third", "");
    const std::vector<Shown> shown = Watch(10.0);
    ASSERT_FALSE(shown.empty());
    std::vector<std::string> order;
    std::vector<double> starts, ends;
    for (const Shown& s : shown) {
        // A new text opens a new stretch, and later frames with the same text push its end on. Two
        // equal toasts in a row would merge into one, so the three texts differ.
        if (order.empty() || order.back() != s.text) {
            order.push_back(s.text);
            starts.push_back(s.time);
            ends.push_back(s.time);
        }
        ends.back() = s.time;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"first", "<b>Ann</b> is now the Presenter", "third"}));
    ASSERT_EQ(starts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // A stretch covers fade-in, hold and fade-out, about 2.6 s together. Three of them take
        // about 7.8 s and fit into the 10 s watched.
        EXPECT_NEAR(ends[i] - starts[i], 2.6, 0.1) << "toast " << i;
        if (i > 0) {
            EXPECT_GT(starts[i], ends[i - 1]) << "never two at once";
        }
    }
    EXPECT_TRUE(VR_Gui_Toaster::instance().loaf().empty());
    EXPECT_FALSE(Panel()->IsFading());
    EXPECT_FALSE(Panel()->txtMessage->supportRichText()) << "peers' names are shown as written";
}

TEST_F(ToastTest, TheNamedIconShowsAndAnyOtherNameShowsNone) {
    engine.LoadScene(0);
    Frame();
    engine::SceneObject* sleep = Icon("Icon_controller_sleep");
    ASSERT_TRUE(sleep);
    auto& toaster = VR_Gui_Toaster::instance();
    toaster.Toast("Gaze Control Active", PanelTemplates::kIconControllerSleep);
    Frame();
    EXPECT_TRUE(sleep->activeSelf());
    // Longer than the 2.6 s of a toast, so the next one meets a free panel.
    Watch(3.0);
    for (const char* other : {"", "no_such_icon"}) {
        toaster.Toast("plain", other);
        Frame();
        EXPECT_FALSE(sleep->activeSelf()) << "'" << other << "'";
        EXPECT_FALSE(Panel()->curIcon);
        Watch(3.0);
    }
}

TEST_F(ToastTest, MismatchedIconListsWarnAndShowNoIcon) {
    // Building the objects directly, without loading a scene, leaves room to upset the icon lists
    // before the panel's first frame reads them.
    Build(engine);
    VR_Gui_Toast* panel = Panel();
    ASSERT_TRUE(panel);
    panel->iconDictKey.emplace_back("star");  // a name without an icon object
    engine::ScopedLogCapture log;
    Frame();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "VR_Gui_Toast: Mismatched icon dictionary key/value size"));
    // One unmatched name leaves the whole dictionary empty, so even an icon with a proper entry
    // stays hidden below.
    EXPECT_TRUE(panel->iconsDict.empty());
    VR_Gui_Toaster::instance().Toast("Gaze Control Active", PanelTemplates::kIconControllerSleep);
    Frame();
    EXPECT_FALSE(Icon("Icon_controller_sleep")->activeSelf());
}

TEST_F(ToastTest, ASceneChangeDuringTheHoldEndsThatToastAndTheQueueGoesOnOnTheNewPanel) {
    engine.LoadScene(0);
    auto& toaster = VR_Gui_Toaster::instance();
    toaster.Toast("Host has ended the session", "");
    toaster.Toast("after the change", "");
    Watch(1.0);  // faded in, holding
    engine::Handle<VR_Gui_Toast> old(Panel());
    ASSERT_TRUE(old && old->IsFading());
    engine.LoadScene(1);
    Frame();
    EXPECT_FALSE(old);
    // The toaster's object is kept across the load, which is why the reference taken before it can
    // still be used afterwards.
    EXPECT_TRUE(VR_Gui_Toaster::instance().gameObject().kept());
    const std::vector<Shown> shown = Watch(6.0);
    ASSERT_FALSE(shown.empty());
    // First and last entry agree: the interrupted toast is not shown again on the new panel.
    EXPECT_EQ(shown.front().text, "after the change");
    EXPECT_EQ(shown.back().text, "after the change");
    EXPECT_TRUE(toaster.loaf().empty());
}

TEST_F(ToastTest, ASecondToasterRemovesItselfAndTheFirstKeepsItsQueue) {
    engine.LoadScene(0);
    engine.Step();
    auto& first = VR_Gui_Toaster::instance();
    // No panel in this scene yet: the toast waits.
    engine.DestroyImmediate(Panel()->gameObject());
    first.Toast("waiting", "");
    Frames(3);
    EXPECT_EQ(first.loaf().size(), 1u);
    // A rival under the same object name. It is gone after one frame, and instance() goes on
    // returning the first, with its queue untouched.
    auto& second = engine.CreateObject(VR_Gui_Toaster::kObjectName).AddComponent<VR_Gui_Toaster>();
    engine::Handle<VR_Gui_Toaster> secondHandle(second);
    Frame();
    EXPECT_FALSE(secondHandle);
    EXPECT_EQ(&VR_Gui_Toaster::instance(), &first);
    EXPECT_EQ(first.loaf().size(), 1u);
    // The new scene brings a panel, which is what the waiting toast needed.
    engine.LoadScene(1);
    const std::vector<Shown> shown = Watch(3.0);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().text, "waiting");
}

TEST_F(ToastTest, AFadeOfNoTimeStillShowsAndHidesTheToast) {
    engine.LoadScene(0);
    Frame();
    // With no fade time there is no span to spread the alpha over, so it has to be full in the
    // toast's first frame.
    Panel()->fadeTime = 0.0f;
    VR_Gui_Toaster::instance().Toast("quick", "");
    Frame();
    EXPECT_EQ(Panel()->cg_Panel->alpha(), 1.0f);
    // A toast with its fades lasts about 2.6 s, so without them 2.5 s are enough to see it gone.
    Watch(2.5);
    EXPECT_EQ(Panel()->cg_Panel->alpha(), 0.0f);
    EXPECT_FALSE(Panel()->IsFading());
}

}  // namespace
}  // namespace ui
