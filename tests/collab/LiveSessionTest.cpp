// A live session end to end on a loopback mosquitto: the host console
// presents, a viewer's collaboration client follows, and a second
// participant shares the room.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "collab/VRCollabNetworkManager.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/MqttRoomClient.h"
#include "room-host/HostConsole.h"
#include "standalone/StandaloneViewUtils.h"
#include "support/RoomTestKit.h"

namespace collab {
namespace {

// A follow is logged as "vre/fpr" and becomes the render on show, so CurFPRSlug answers with it
// from then on, as a scene that had really switched would. It starts on v1/f1, which differs from
// what the host presents later.
struct Viewer : ICollabSceneHost {
    std::string shown = "f1";
    std::vector<std::string> follows;
    bool IsViewer() const override { return true; }
    CollabDeviceFacts DeviceFacts() const override { return {"DEV1", "Headset 1", "Jo", "", 0.2f}; }
    bool ShowsRender() const override { return true; }
    std::string CurVRESlug() const override { return "v1"; }
    std::string CurFPRSlug() const override { return shown; }
    bool IsViewing() const override { return true; }
    void OnCollabIntentReceive(const std::string& vre, const std::string& fpr) override {
        follows.push_back(vre + "/" + fpr);
        shown = fpr;
    }
};

struct Head : ICollabHead {
    float yaw = 0;
    engine::Quaternion headPoseOrientation() const override { return engine::Quat::Euler(0, yaw, 0); }
    engine::Vector3 acceleration() const override { return {0, -1, 0}; }
};

// Just the floorplan keeps state, so the test can see it opened; the other panels read as closed
// and ignore their calls.
struct Panels : ICollabPanels {
    bool floorplan = false;
    bool FloorplanIsOpen() const override { return floorplan; }
    void OpenFloorplan(bool) override { floorplan = true; }
    void CloseFloorplan() override { floorplan = false; }
    bool SceneGroupsOpen() const override { return false; }
    void SceneGroupsClosePressed() override {}
    void OpenSpotPanel(const std::string&, const std::string&) override {}
    bool SpotPanelOpen(const std::string&) const override { return false; }
    void CloseSpotPanel(const std::string&) override {}
    bool TextMarkupPanelOpen() const override { return false; }
    void CloseTextMarkupPanel() override {}
};

class LiveSession : public ::testing::Test {
protected:
    // The static defaults are set before instance() is asked for, and the scene's components are
    // there before the first frame. A skip or a failed ASSERT here keeps the test body from
    // running, yet gtest still calls TearDown.
    void SetUp() override {
        if (!testsupport::MosquittoBroker::Installed()) GTEST_SKIP() << "mosquitto is not installed";
        ASSERT_TRUE(backend.ready());
        standalone::StandaloneViewUtils::ResetForTests();
        VRCollabNetworkManager::DefaultRoomClient() = backend.MakeClient();
        VRCollabNetworkManager::DefaultServerHost() = "127.0.0.1";
        VRCollabNetworkManager::DefaultServerPort() = backend.port();
        auto& scene = engine.CreateObject("Viewer");
        viewer = &scene.AddComponent<Viewer>();
        head = &scene.AddComponent<Head>();
        panels = &scene.AddComponent<Panels>();
        net = &VRCollabNetworkManager::instance();
        net->toast = [this](const std::string& t) { toasts.push_back(t); };
        net->track = [](const std::string&) {};
        Frame();
    }
    // The defaults are static and outlive the fixture: left alone, a later test in the same
    // process would find this broker's port and client. 5055 is the port the manager's own tests
    // expect.
    void TearDown() override {
        VRCollabNetworkManager::DefaultRoomClient().reset();
        VRCollabNetworkManager::DefaultServerPort() = 5055;
        VRCollabNetworkManager::DefaultServerHost().clear();
        VRCollabNetworkManager::ResetForTests();
    }
    void Frame() {
        clock.Advance(0.02);
        engine.Step();
    }
    // Frames (and the other room members) until `done`, bounded by wall time for the broker.
    bool Until(const std::function<bool()>& done, double seconds = 5.0) {
        // done() is asked before the deadline, so a condition that already holds returns true
        // without running a frame. A pass moves the manual clock by 20 ms but sleeps at least 1 ms
        // of wall time, so 5 s allow about 5000 frames at most.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Frame();
            // host is dereferenced here, so it has to be made before the first call to Until.
            host->Service();
            other.Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool HostSaw(const std::string& prefix) const {
        // rfind with position 0 compares at the start of the line alone; the text after the prefix
        // is free.
        for (const auto& l : hostLines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }

    // Members are destroyed from the last to the first: the peer and the console go before the
    // engine, the engine before the clock it refers to, and the broker backend last.
    testsupport::MqttBackend backend;
    engine::ManualClock clock;
    engine::Engine engine{clock};
    VRCollabNetworkManager* net = nullptr;
    Viewer* viewer = nullptr;
    Head* head = nullptr;
    Panels* panels = nullptr;
    std::vector<std::string> toasts;
    std::vector<std::string> hostLines;
    std::unique_ptr<roomhost::HostConsole> host;
    testsupport::RoomPeer other;
};

TEST_F(LiveSession, ParticipantsFollowTheHostAndTheirEventsReachOnlyTheHost) {
    auto hostClient = backend.MakeClient();
    host = std::make_unique<roomhost::HostConsole>(hostClient, [this](const std::string& l) { hostLines.push_back(l); });
    ASSERT_TRUE(host->Connect());
    host->Run("join session");
    other.client = backend.MakeClient();
    other.notes->Attach(*other.client);
    ASSERT_TRUE(Until([&] { return hostClient->inRoom(); }));
    // Group 1 is where the other participant's event goes below; that participant opens group 2
    // instead, so it must not hear what is sent to the host.
    hostClient->SetReceivingGroup(1, true);

    // The manager joins rooms in lower case, so "Session" lands in the "session" the host has
    // already joined.
    net->InitPhoton("Session", "zirko-test", VRCollabNetworkManager::CollabMode::COLLABORATE);
    ASSERT_TRUE(other.client->ConnectUsingSettings("0.1.21"));
    ASSERT_TRUE(Until([&] { return net->inRoom() && other.client->connected(); }));
    ASSERT_TRUE(other.client->JoinOrCreateRoom("session"));
    ASSERT_TRUE(Until([&] { return other.client->inRoom(); }));
    other.client->SetReceivingGroup(2, true);
    EXPECT_EQ(standalone::StandaloneViewUtils::lsRoomId, "session");
    EXPECT_TRUE(net->IsZirkoHostJoined());
    const std::string viewerActor = std::to_string(VRCollabNetworkManager::DefaultRoomClient()->localActorNumber());
    ASSERT_TRUE(Until([&] { return HostSaw("player +" + viewerActor); }));

    // The host presents, changes the render and opens the floorplan.
    const int hostActor = hostClient->localActorNumber();
    // For host actor 1 the line reads presenter=1.0. The change that names the presenter also
    // carries the render to follow, so the viewer records a single follow, v2/f9.
    ASSERT_TRUE(host->Run("set presenter=" + std::to_string(hostActor) + ".0 cur_vre=v2 cur_fpr=f9 nav_method=linear"));
    ASSERT_TRUE(host->Run("event 44"));
    ASSERT_TRUE(Until([&] { return !viewer->follows.empty() && panels->floorplan; }));
    EXPECT_EQ(viewer->follows, std::vector<std::string>{"v2/f9"});
    EXPECT_EQ(net->presenterId, hostActor);
    EXPECT_EQ(standalone::StandaloneViewUtils::collabVRESlug, "v2");
    EXPECT_EQ(toasts, std::vector<std::string>{"Host is now the Presenter"});

    // The viewer turns its head: its head direction reaches the host, never the other participant.
    head->yaw = 30;
    ASSERT_TRUE(Until([&] { return HostSaw("event 10 from " + viewerActor); }));
    // The other participant's own event reaches the host only.
    other.client->RaiseEvent(10, {{"euler", "0 1 0"}}, 1);
    const std::string otherActor = std::to_string(other.client->localActorNumber());
    ASSERT_TRUE(Until([&] { return HostSaw("event 10 from " + otherActor); }));
    // A condition that never holds runs the session for 0.2 s more, which gives an event sent to
    // the wrong participant time to arrive; the false it returns is expected and ignored.
    Until([] { return false; }, 0.2);
    // It heard the host's floorplan (group 0) and nothing of the viewer's.
    ASSERT_FALSE(other.notes->events.empty());
    // An event 10 in this list, the viewer's or the participant's own, would fail on both the
    // sender and the code.
    for (const auto& e : other.notes->events) {
        EXPECT_EQ(e.sender, hostActor);
        EXPECT_EQ(e.code, 44);
    }
    EXPECT_GE(other.notes->changes.size(), 1u) << "the room's changes reach everyone";
}

}  // namespace
}  // namespace collab
