// The collaboration client's properties, events and reconnection, driven
// frame by frame with a manual clock over a recording room client.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "collab/CollabEuler.h"
#include "collab/DirIndicator.h"
#include "collab/DirIndicatorTemplates.h"
#include "engine/Camera.h"
#include "collab/VRCollabNetworkManager.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "poi/MarkupEvaluator.h"
#include "poi/VR_HotspotManager.h"
#include "viewer/ViewType.h"
#include "standalone/StandaloneViewUtils.h"
#include "support/RecordingRoomClient.h"
#include "ui/SG_GUIMaster.h"

namespace collab {
namespace {

using Mode = VRCollabNetworkManager::CollabMode;

// Keeps the last state set for each layout. A layout that was never set reads as false, because
// the tests look it up with operator[].
struct FakeLayouts : ICollabLayouts {
    std::map<std::string, bool> active;
    void LayoutSetActive(const std::string& layout, bool on) override { active[layout] = on; }
};

// Plays a viewer that shows render f1 of v1. Viewing and waiting exclude each other, as each
// setter clears the other flag, and an exitDelay of -1 means Exit was not called.
struct FakeViewer : ICollabSceneHost {
    bool viewing = true;
    bool waiting = false;
    std::string curFpr = "f1";
    std::vector<std::string> follows;
    float exitDelay = -1;
    bool IsViewer() const override { return true; }
    CollabDeviceFacts DeviceFacts() const override { return {"CODE", "dev", "", "Jo Ann", 0.2f}; }
    bool ShowsRender() const override { return true; }
    std::string CurVRESlug() const override { return "v1"; }
    std::string CurFPRSlug() const override { return curFpr; }
    bool IsViewing() const override { return viewing; }
    void SetViewing() override { viewing = true; waiting = false; }
    void SetWaiting() override { waiting = true; viewing = false; }
    void Exit(float delay) override { exitDelay = delay; }
    // Only records the request and leaves curFpr as it was, so the viewer keeps reporting f1 after
    // being told to follow.
    void OnCollabIntentReceive(const std::string& vre, const std::string& fpr) override {
        follows.push_back(vre + "/" + fpr);
    }
};

// Keeps two things apart: calls lists what was done to the render on screen, while drawings and
// texts hold what is stored for each render, shown or not.
struct FakeMarkups : ICollabMarkups {
    std::string shown = "f1";
    std::set<std::string> renders = {"f1", "f2"};
    std::vector<std::string> calls;
    std::map<std::string, std::vector<DrawingMarkup>> drawings;
    std::map<std::string, std::vector<TextMarkup>> texts;
    std::string CurFPRSlug() const override { return shown; }
    bool HasRender(const std::string& f) const override { return renders.count(f) > 0; }
    void EvaluateMarkup(const DrawingMarkup& m) override { calls.push_back("live " + m.id); }
    void EvaluateMarkup(const TextMarkup& m) override { calls.push_back("live text " + m.id); }
    void RemoveMarkup(const std::string& id) override { calls.push_back("remove " + id); }
    void TearDownMarkup(bool mask) override { calls.push_back(std::string("teardown ") + (mask ? "1" : "0")); }
    void LoadTextMarkup(const std::string& id) override { calls.push_back("panel " + id); }
    void CloseTextMarkup() override { calls.push_back("close panel"); }
    // Replaces an entry with the same id in its place and appends otherwise, so a resent drawing
    // does not pile up.
    void StoreDrawing(const std::string& f, const DrawingMarkup& m) override {
        auto& list = drawings[f];
        for (auto& e : list)
            if (e.id == m.id) { e = m; return; }
        list.push_back(m);
    }
    void StoreText(const std::string& f, const TextMarkup& m) override {
        auto& list = texts[f];
        for (auto& e : list)
            if (e.id == m.id) { e = m; return; }
        list.push_back(m);
    }
    // Returns false when no entry has the id, which lets the caller report a markup it cannot
    // find. Returning straight after the erase matters, since the iterator is no longer valid.
    bool RemoveStoredDrawing(const std::string& f, const std::string& id) override {
        auto& list = drawings[f];
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->id == id) { list.erase(it); return true; }
        return false;
    }
    bool RemoveStoredText(const std::string& f, const std::string& id) override {
        auto& list = texts[f];
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->id == id) { list.erase(it); return true; }
        return false;
    }
    void ClearStored(const std::string& f) override { drawings.erase(f); texts.erase(f); }
    std::optional<TextMarkup> FindShownText(const std::string&) const override { return std::nullopt; }
};

// Only the floorplan keeps a state that its own calls change. Opening and closing a spot panel is
// merely logged, and SpotPanelOpen answers from the open map, where a missing kind counts as
// closed.
struct FakePanels : ICollabPanels {
    bool floorplan = false;
    std::map<std::string, bool> open;
    std::vector<std::string> calls;
    bool FloorplanIsOpen() const override { return floorplan; }
    void OpenFloorplan(bool isStatic) override { floorplan = true; calls.push_back(isStatic ? "floor static" : "floor"); }
    void CloseFloorplan() override { floorplan = false; calls.push_back("floor close"); }
    bool SceneGroupsOpen() const override { return false; }
    void SceneGroupsClosePressed() override {}
    void OpenSpotPanel(const std::string& kind, const std::string& id) override { calls.push_back("open " + kind + " " + id); }
    bool SpotPanelOpen(const std::string& kind) const override { auto it = open.find(kind); return it != open.end() && it->second; }
    void CloseSpotPanel(const std::string& kind) override { calls.push_back("close " + kind); }
    bool TextMarkupPanelOpen() const override { return false; }
    void CloseTextMarkupPanel() override {}
};

class CollabSession : public ::testing::Test {
protected:
    // The view utilities and the markup evaluator hold static state, so they are reset first. The
    // room client and the fake hosts are in place before the manager is fetched, so it can find
    // them from its first frame.
    void SetUp() override {
        standalone::StandaloneViewUtils::ResetForTests();
        poi::MarkupEvaluator::ResetForTests();
        VRCollabNetworkManager::DefaultRoomClient() = rooms;
        auto& scene = engine.CreateObject("Scene");
        layouts = &scene.AddComponent<FakeLayouts>();
        viewer = &scene.AddComponent<FakeViewer>();
        markups = &scene.AddComponent<FakeMarkups>();
        panels = &scene.AddComponent<FakePanels>();
        net = &VRCollabNetworkManager::instance();
        net->toast = [this](const std::string& t) { toasts.push_back(t); };
        net->track = [](const std::string&) {};
        Frame();
        rooms->PutInRoom("session");
        // The local user is actor 2, which the list below leaves out. Player 1 is the host and has
        // a display name, player 3 is a participant without one.
        rooms->actor = 2;
        rooms->players = {RoomPlayer{1, "HOST_Device", {{"mode", "ziview_mode_host"}, {"display_name", "Ann"}}, false},
                          RoomPlayer{3, "X_Device", {{"mode", "ziview_mode_participant"}}, false}};
    }
    // The manager's toast callback captures this fixture, so the manager is dropped here instead
    // of living on into the next test.
    void TearDown() override {
        VRCollabNetworkManager::DefaultRoomClient().reset();
        VRCollabNetworkManager::ResetForTests();
    }
    // The clock moves before the step, so the step already sees the new time. The default of 0.02
    // s makes fifty frames a second.
    void Frame(double dt = 0.02) {
        clock.Advance(dt);
        engine.Step();
    }
    // Passes the address of the content, which is often a temporary at the call site, so the
    // pointer holds only for the length of the delivery.
    void Event(std::uint8_t code, const PropertyTable& content, int sender) { rooms->Deliver(code, &content, sender); }

    std::shared_ptr<testsupport::RecordingRoomClient> rooms = std::make_shared<testsupport::RecordingRoomClient>();
    // Has to be declared before the engine, which is constructed with it. Members are destroyed in
    // reverse order, so the clock also outlives the engine.
    engine::ManualClock clock;
    engine::Engine engine{clock};
    VRCollabNetworkManager* net = nullptr;
    FakeLayouts* layouts = nullptr;
    FakeViewer* viewer = nullptr;
    FakeMarkups* markups = nullptr;
    FakePanels* panels = nullptr;
    std::vector<std::string> toasts;
};

TEST(CollabEuler, WritesADotInAnyLocaleAndReadsDotOrComma) {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The locale takes ownership of the new facet and deletes it with its last copy. The global
    // locale is shared by the whole process, so it is put back right after the one check that
    // needs a decimal comma.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    EXPECT_EQ(EulerText({12.5f, 300.25f, 0.0f}), "12.5 300.25 0");
    std::locale::global(previous);

    struct Case {
        const char* text;
        bool ok;
        float x, y, z;
    };
    // A comma is read like a dot and text after the third number is ignored. Fewer than three
    // numbers, words, nan and inf are refused.
    const Case cases[] = {
        {"12.5 300.25 0", true, 12.5f, 300.25f, 0},
        {"12,5 300,25 0", true, 12.5f, 300.25f, 0},
        {"  1 2 3 extra", true, 1, 2, 3},
        {"1 2", false, 0, 0, 0},
        {"nan 2 3", false, 0, 0, 0},
        {"1 inf 3", false, 0, 0, 0},
        {"a b c", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto v = ParseEulerText(c.text);
        ASSERT_EQ(v.has_value(), c.ok) << c.text;
        // For refused texts the expected numbers are only fillers, so they are not compared.
        if (v) {
            EXPECT_EQ(*v, engine::Vector3(c.x, c.y, c.z)) << c.text;
        }
    }
}

TEST_F(CollabSession, PresenterNoticesSetTheFollowerStateAndToasts) {
    struct Case {
        double presenter;
        bool amPresenter;
        bool following;
        const char* toast;
        bool indicator;
    };
    // Actor 2 is the local user, 1 is a player with a known name, 0 means nobody presents, and 7
    // is not in the room, so its number serves as its name and it gets no indicator. The order
    // counts: the NaN check after the loop expects the 7 of the last row to remain.
    const Case cases[] = {
        {2.0, true, false, "You are now the Presenter", false},
        {1.0, false, true, "Ann is now the Presenter", true},
        {0.0, false, false, nullptr, false},
        {7.0, false, true, "7 is now the Presenter", false},
    };
    for (const auto& c : cases) {
        toasts.clear();
        // Sets the room's table as well as sending the notice, so the manager finds the same
        // presenter whichever of the two it reads.
        rooms->roomTable["presenter"] = c.presenter;
        net->OnPhotonCustomRoomPropertiesChanged({{"presenter", c.presenter}});
        EXPECT_EQ(net->amPresenter, c.amPresenter) << c.presenter;
        EXPECT_EQ(net->presenterId, static_cast<int>(c.presenter));
        // Following is what hides the hotspots, the interface and the render navigation. Both the
        // presenter and a user in a room without one keep them.
        EXPECT_EQ(poi::VR_HotspotManager::IsSoftHidden, c.following) << c.presenter;
        EXPECT_EQ(ui::SG_GUIMaster::isHidden, c.following);
        EXPECT_EQ(layouts->active["LayoutFPRNav"], !c.following);
        EXPECT_EQ(net->playerDirIndicators.count(static_cast<int>(c.presenter)) > 0, c.indicator) << c.presenter;
        if (c.toast) {
            EXPECT_EQ(toasts, std::vector<std::string>{c.toast});
        } else {
            EXPECT_TRUE(toasts.empty());
        }
    }
    // A NaN presenter is no actor number: nothing changes.
    net->OnPhotonCustomRoomPropertiesChanged({{"presenter", std::nan("")}});
    EXPECT_EQ(net->presenterId, 7);
}

TEST_F(CollabSession, TheRoomsNavigationIsFollowedOnceAndTheEndOfTheSessionExits) {
    // The viewer already shows v1/f1, so following it would only reload the same render.
    net->OnPhotonCustomRoomPropertiesChanged({{"cur_vre", "v1"}, {"cur_fpr", "f1"}, {"nav_method", "linear"}});
    EXPECT_TRUE(viewer->follows.empty()) << "the render shown";
    net->OnPhotonCustomRoomPropertiesChanged({{"cur_vre", "v1"}, {"cur_fpr", "f2"}, {"nav_method", "floorplan"}});
    EXPECT_EQ(viewer->follows, std::vector<std::string>{"v1/f2"});
    EXPECT_EQ(standalone::StandaloneViewUtils::collabNavMethod, viewer::ViewType::COLLAB_FLOORPLAN_HOTSPOT);
    net->OnPhotonCustomRoomPropertiesChanged({{"cur_fpr", "f3"}});  // the last known experience
    EXPECT_EQ(viewer->follows.back(), "v1/f3");
    net->OnPhotonCustomRoomPropertiesChanged({{"cur_vre", 5}, {"cur_fpr", "f4"}});  // not text: no follow
    // Two follows are f2 and f3. The notice with f4 is dropped whole because its cur_vre is a
    // number, even though its cur_fpr is valid text.
    EXPECT_EQ(viewer->follows.size(), 2u);

    // The sense is reversed between the two: showing the markup means isHidden is false.
    net->OnPhotonCustomRoomPropertiesChanged({{"show_markup", true}});
    EXPECT_FALSE(poi::MarkupEvaluator::isHidden);
    // Switched on so that the check below proves the end of the session switches it off. Otherwise
    // the manager could try to reconnect to a session that is over.
    net->autoConnect = true;
    net->OnPhotonCustomRoomPropertiesChanged({{"ended", true}});
    EXPECT_EQ(toasts.back(), "Host has ended the session");
    EXPECT_FLOAT_EQ(viewer->exitDelay, 1.0f);
    EXPECT_FALSE(net->autoConnect);
    EXPECT_EQ(rooms->calls.back(), "Disconnect");
}

TEST_F(CollabSession, AllowNavFollowsTheRoomEveryFrameAndLeavingGivesItBack) {
    // Only the table changes and no notice is sent, so the effect has to come from the manager
    // reading the table during the frame.
    rooms->roomTable["allow_nav"] = false;
    rooms->roomTable["allow_fpr_nav"] = false;
    Frame();
    EXPECT_TRUE(poi::VR_HotspotManager::IsHidden);
    EXPECT_FALSE(standalone::StandaloneViewUtils::allowDeeplinks);
    EXPECT_FALSE(layouts->active["LayoutFPRNav"]);
    // Nothing sets the two values back to true. Being out of the room is enough to restore
    // navigation and deep links.
    rooms->LeaveRoom();
    Frame();
    EXPECT_FALSE(poi::VR_HotspotManager::IsHidden);
    EXPECT_TRUE(standalone::StandaloneViewUtils::allowDeeplinks);
    EXPECT_TRUE(layouts->active["LayoutFPRNav"]);
    EXPECT_TRUE(layouts->active["LayoutVRENav"]);
}

TEST_F(CollabSession, MarkupEventsFromAnyoneAreReplacedByIdAndClearedOnTheNamedRender) {
    // The svg arrives with its quotes escaped by backslashes and its hash sign written as %23.
    // Both have to be undone before it is stored, so \"%23fff\" ends up as "#fff" in quotes.
    const PropertyTable args{{"id", "m1"}, {"aspect", 1.0f}, {"width", 2.0f}, {"height", 3.0f}, {"x", 0.1f},
                             {"y", 0.2f}, {"pitch", 5.0f}, {"yaw", 6.0f}, {"svg", "<svg fill=\\\"%23fff\\\"/>"}};
    // The sender is player 3, who is not the presenter, and f2 is not the render on screen. The
    // drawing is stored under f2 all the same.
    Event(50, {{"fpr", "f2"}, {"args", args}}, 3);
    Event(50, {{"fpr", "f2"}, {"args", args}}, 3);  // a resend
    ASSERT_EQ(markups->drawings["f2"].size(), 1u);
    EXPECT_EQ(markups->drawings["f2"][0].svg, "<svg fill=\"#fff\"/>");
    Event(51, {{"fpr", "f2"}, {"args", PropertyTable{{"id", "m1"}}}}, 3);
    EXPECT_TRUE(markups->drawings["f2"].empty());
    // Capturing begins after the first removal succeeded, so the warning can only come from the
    // second one, which finds nothing.
    engine::ScopedLogCapture log;
    Event(51, {{"fpr", "f2"}, {"args", PropertyTable{{"id", "m1"}}}}, 3);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "Cannot find markup with id :m1"));

    Event(50, {{"fpr", "f2"}, {"args", args}}, 3);
    markups->calls.clear();
    // The stored markups of f2 go, but nothing is torn down, because the screen shows f1. The same
    // event for f1 below does reach the screen.
    Event(52, {{"fpr", "f2"}}, 3);  // not the render shown
    EXPECT_TRUE(markups->drawings["f2"].empty());
    EXPECT_EQ(markups->calls, std::vector<std::string>{});
    Event(52, {{"fpr", "f1"}}, 3);
    EXPECT_EQ(markups->calls, std::vector<std::string>{"teardown 0"});

    // The position (1, 2, 3) is stored with x and z swapped and negated, which gives x = -3 and z
    // = -1. As f1 is on screen, the text's panel opens as well.
    Event(56, {{"fpr", "f1"}, {"markup", PropertyTable{{"id", "t1"}, {"x", 1.0f}, {"y", 2.0f}, {"z", 3.0f},
                                                       {"author", "a"}, {"date", "d"}, {"body", "b"}}}}, 3);
    ASSERT_EQ(markups->texts["f1"].size(), 1u);
    EXPECT_FLOAT_EQ(markups->texts["f1"][0].x, -3.0f);  // wire x is the negated stored z
    EXPECT_FLOAT_EQ(markups->texts["f1"][0].z, -1.0f);
    EXPECT_EQ(markups->calls.back(), "panel t1");
}

TEST_F(CollabSession, PresenterEventsAreObeyedOnlyFromThePresenter) {
    rooms->roomTable["presenter"] = 1.0;
    net->OnPhotonCustomRoomPropertiesChanged({{"presenter", 1.0}});
    // The same event is sent twice with only the sender changed. Player 3 is ignored, and player
    // 1, the presenter, opens the floorplan.
    Event(44, {}, 3);
    EXPECT_TRUE(panels->calls.empty());
    Event(44, {}, 1);
    EXPECT_EQ(panels->calls, std::vector<std::string>{"floor static"});
    // The kind and id of the panel come from the nested hs_id table, not from the slug beside it.
    Event(46, {{"slug", "a"}, {"hs_id", PropertyTable{{"type", "imageasset"}, {"type_id", "s1"}}}}, 1);
    EXPECT_EQ(panels->calls.back(), "open imageasset s1");
    // The fake reports the text panel as closed, so the event adds no call and the previous entry
    // is still the last one.
    Event(49, {}, 1);  // the text panel is not open
    EXPECT_EQ(panels->calls.back(), "open imageasset s1");
    Event(47, {}, 1);  // closes even when not open
    EXPECT_EQ(panels->calls.back(), "close imageasset");
    // Head direction of the presenter turns its indicator record.
    Event(10, {{"euler", "0 90 0"}}, 1);
    // Asserted because at() below would throw if the presenter had no entry.
    ASSERT_TRUE(net->playerDirIndicators.count(1));
    EXPECT_NEAR(engine::Quat::EulerAngles(net->playerDirIndicators.at(1).newRotation).y, 90.0f, 1e-3);
    // A text that cannot be parsed leaves the last good rotation in place instead of turning the
    // indicator to zero.
    Event(10, {{"euler", "bad"}}, 1);
    EXPECT_NEAR(engine::Quat::EulerAngles(net->playerDirIndicators.at(1).newRotation).y, 90.0f, 1e-3);
}

TEST_F(CollabSession, OneReconnectionRoutineTriesTenTimes) {
    // The calls are cleared afterwards so that this disconnect is not mixed up with what the
    // routine does.
    rooms->Disconnect();
    rooms->calls.clear();
    // Reconnecting needs a room to go back to as well as autoConnect, so both are set before the
    // first frame.
    standalone::StandaloneViewUtils::lsRoomId = "session";
    net->autoConnect = true;
    engine::ScopedLogCapture log;
    for (int i = 0; i < 900; ++i) Frame(0.02);  // 18 s
    std::size_t retries = 0;
    std::vector<std::string> counts;
    // The prefix is 23 characters long, space included, so substr(23) leaves just the number of
    // tries remaining.
    for (const auto& e : log->Entries())
        if (e.text.rfind("DelayedReconnect RETRY ", 0) == 0) counts.push_back(e.text.substr(23));
    retries = counts.size();
    // Exactly ten lines in 18 s also shows that one routine is running. If each frame started
    // another, there would be many more.
    EXPECT_EQ(retries, 10u);
    ASSERT_FALSE(counts.empty());
    // The number counts down, so the first try logs 10 and the last logs 1.
    EXPECT_EQ(counts.front(), "10");
    EXPECT_EQ(counts.back(), "1");
    // The recording client stays "connecting" once asked; the routine ends then.
    (void)retries;
}

TEST(DirIndicatorMath, InsetsAndPlacement) {
    // The insets grow with the length of the label and stop growing at 15 characters. Length 0
    // gives 0, length 9 gives 0.04 * 9 / 15 = 0.024, and length 20 is held at the full 0.04.
    const DirInsets empty = DirIndicatorInsets(0.075f, 0.04f, 0.08f, 0);
    EXPECT_FLOAT_EQ(empty.step1, 0);
    EXPECT_FLOAT_EQ(empty.step2, 0);
    const DirInsets full = DirIndicatorInsets(0.075f, 0.04f, 0.08f, 20);
    EXPECT_FLOAT_EQ(full.step1, 0.04f);
    const DirInsets nine = DirIndicatorInsets(0.075f, 0.04f, 0.08f, 9);  // "Presenter"
    EXPECT_FLOAT_EQ(nine.step1, 0.04f * 9 / 15);

    EXPECT_TRUE(PlaceDirIndicator({0.5f, 0.5f, 2.0f}, 0.01f, 0.01f, 0.01f, 0.6f, full).inView);
    // The point lies 0.005 outside the view on both axes, which is within the margin of 0.01, so
    // it still counts as in view.
    EXPECT_TRUE(PlaceDirIndicator({1.005f, -0.005f, 2.0f}, 0.01f, 0.01f, 0.01f, 0.6f, full).inView);
    // The point is straight to the right of the centre, which gives an angle of a quarter turn,
    // positive on this side. The arrow sits at 0.5 + 0.5 * 0.6 = 0.8, and the label further in at
    // 0.5 + 0.5 * 0.525 = 0.7625.
    const DirPlacement right = PlaceDirIndicator({1.5f, 0.5f, 2.0f}, 0.01f, 0.01f, 0.01f, 0.6f, empty);
    EXPECT_FALSE(right.inView);
    EXPECT_NEAR(right.angle, 1.5707963f, 1e-4);
    EXPECT_NEAR(right.arrow.x, 0.8f, 1e-5);
    EXPECT_NEAR(right.label.x, 0.5f + 0.5f * (0.6f - 0.075f), 1e-5);
    // Behind the camera, straight back: x = 0.5 gives d = 0 and stays finite.
    const DirPlacement behind = PlaceDirIndicator({0.5f, 0.7f, -1.0f}, 0.01f, 0.01f, 0.01f, 0.6f, empty);
    EXPECT_TRUE(std::isfinite(behind.arrow.x) && std::isfinite(behind.arrow.y));
    // Behind and to the right shows on the left (1 - x).
    EXPECT_LT(PlaceDirIndicator({0.8f, 0.5f, -1.0f}, 0.01f, 0.01f, 0.01f, 0.6f, empty).angle, 0.0f);
}

}  // namespace
}  // namespace collab

namespace collab {
namespace {

TEST_F(CollabSession, ThePresentersIndicatorShowsTheArrowOnlyWhileItsPointIsOutOfView) {
    // The indicator is built from these templates, so they are registered before a presenter is
    // announced.
    RegisterDirIndicatorTemplates(engine);
    auto& camObject = engine.CreateObject("Main Camera");
    // The tag marks this as the main camera. It keeps its starting rotation for the whole test, so
    // only the presenter's direction decides what is in view.
    camObject.SetTag("MainCamera");
    camObject.transform().SetPosition({0.0f, 1.4f, 0.0f});
    camObject.AddComponent<engine::Camera>();
    rooms->roomTable["presenter"] = 1.0;
    net->OnPhotonCustomRoomPropertiesChanged({{"presenter", 1.0}});

    Event(10, {{"euler", "0 0 0"}}, 1);
    // A reference into the manager's map, good only while the presenter has an entry. Neither it
    // nor the indicator found through it may be read after the disconnect at the end.
    const PlayerDirIndicator& entry = net->playerDirIndicators.at(1);
    ASSERT_TRUE(entry.dirIndicatorAnchor);
    // Gives the new indicator a few frames to set itself up before its label, its inset and its
    // visibility are checked.
    for (int i = 0; i < 3; ++i) Frame();
    auto* indicator = entry.dirIndicatorAnchor->GetComponentInChildren<DirIndicator>();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->labelText, "Presenter");
    // "Presenter" has nine letters, so the inset is the same 0.024 as in the placement test above.
    EXPECT_FLOAT_EQ(indicator->oDirThres1, 0.04f * 9 / 15);
    ASSERT_TRUE(indicator->indicator);
    EXPECT_FALSE(indicator->indicator->activeSelf()) << "ahead: in view";

    // The presenter turns round; within 0.25 s the anchor follows and the arrow shows.
    Event(10, {{"euler", "0 179 0"}}, 1);
    // Twenty frames of 0.02 s make 0.4 s, enough for the turn to finish. The anchor then points
    // almost directly behind the camera.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_NEAR(engine::Quat::EulerAngles(entry.dirIndicatorAnchor->transform().rotation()).y, 179.0f, 0.1f);
    EXPECT_TRUE(indicator->indicator->activeSelf());
    EXPECT_TRUE(indicator->indicatorText->activeSelf());

    // The room turns the indicator off.
    rooms->roomTable["hud_enabled"] = false;
    // The room's table is read again in each frame, so one frame without any notice is enough to
    // hide the anchor.
    Frame();
    EXPECT_FALSE(entry.dirIndicatorAnchor->activeSelf());
    // The presenter leaves: the anchor goes with its entry.
    net->OnPhotonPlayerDisconnected(rooms->players[0]);
    // Losing the presenter who is also the host does more than remove the entry: the user is told,
    // and the viewer goes from viewing to waiting.
    EXPECT_TRUE(net->playerDirIndicators.empty());
    EXPECT_EQ(toasts.back(), "Host has disconnected");
    EXPECT_TRUE(viewer->waiting);
}

}  // namespace
}  // namespace collab
