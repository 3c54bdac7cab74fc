/*
 * Checks the collaboration network manager against a recording room client, so no server is
 * needed. A test puts the client in a state by writing its fields or calling PutInRoom, calls the
 * manager, then compares the recorded calls, property writes and events. The fixture places client
 * and server host in the manager's static defaults before instance() is asked for, and clears them
 * afterwards. Joining a room takes frames, because the manager waits for the client to reach the
 * master server. Whether the device presents decides if a view change is also written to the room
 * and which group an event goes to.
 */
#include "collab/VRCollabNetworkManager.h"

#include <gtest/gtest.h>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "support/RecordingRoomClient.h"

namespace collab {
namespace {

using testsupport::RecordingRoomClient;
using Mode = VRCollabNetworkManager::CollabMode;

class CollabTest : public ::testing::Test {
protected:
    void SetUp() override {
        VRCollabNetworkManager::DefaultRoomClient() = rooms;
        VRCollabNetworkManager::DefaultServerHost() = "collab.local";
    }
    // The defaults are static, so without this the next test in the process would start with this
    // recorder and its calls.
    void TearDown() override {
        VRCollabNetworkManager::DefaultRoomClient().reset();
        VRCollabNetworkManager::DefaultServerHost().clear();
    }
    void Frame() {
        clock.Advance(0.02);
        engine.Step();
    }

    std::shared_ptr<RecordingRoomClient> rooms = std::make_shared<RecordingRoomClient>();
    // Declared before the engine, which is built on it and has to be destroyed first.
    engine::ManualClock clock;
    engine::Engine engine{clock};
};

TEST_F(CollabTest, InstanceIsOneKeptObjectNamedNetworkManager) {
    VRCollabNetworkManager& a = VRCollabNetworkManager::instance();
    EXPECT_EQ(&a, &VRCollabNetworkManager::instance());
    EXPECT_EQ(a.gameObject().name(), "NetworkManager");
    EXPECT_TRUE(a.gameObject().kept());
    // A second client made another way removes itself.
    auto& second = engine.CreateObject("Other").AddComponent<VRCollabNetworkManager>();
    // The newcomer is marked for destruction as soon as AddComponent returns, with no frame in
    // between, and instance() still gives the first object.
    EXPECT_TRUE(second.destroying());
    EXPECT_EQ(&VRCollabNetworkManager::instance(), &a);
}

TEST_F(CollabTest, InitPhotonConfiguresTheServerKeepsTheAppIdWhenNoneIsGivenAndJoinsInLowerCase) {
    VRCollabNetworkManager& net = VRCollabNetworkManager::instance();
    rooms->connection.appId = "configured";
    net.InitPhoton("Kiosk-Room", "", Mode::KIOSK);
    // The empty app id leaves "configured" in place, while "app-2" below replaces it. The fixture
    // sets just the host, so the port is the default 5055.
    EXPECT_EQ(rooms->calls, (std::vector<std::string>{"Connect collab.local:5055 0.1.21 app=configured"}));
    EXPECT_TRUE(rooms->connection.selfHosted);
    EXPECT_TRUE(rooms->connection.udp);
    EXPECT_EQ(net.GetCollabMode(), Mode::KIOSK);
    EXPECT_EQ(net.queuedRoomName, "Kiosk-Room");
    net.InitPhoton("Kiosk-Room", "app-2", Mode::KIOSK);
    EXPECT_EQ(rooms->connection.appId, "app-2");

    // The room is joined once the client reaches the master server.
    rooms->calls.clear();
    // The client isn't connected yet, so this frame must not join; the next one, after the state
    // is ConnectedToMaster, does.
    Frame();
    EXPECT_TRUE(rooms->calls.empty());
    rooms->isConnected = true;
    rooms->isConnecting = false;
    rooms->state = ClientState::ConnectedToMaster;
    Frame();
    // The player properties go out with the join.
    EXPECT_EQ(rooms->calls, (std::vector<std::string>{"PlayerProps", "Join kiosk-room"}));
}

TEST_F(CollabTest, SwitchRoomsOnlyInARoomAndOnlyForANewName) {
    VRCollabNetworkManager& net = VRCollabNetworkManager::instance();
    // Written directly, so the manager holds a queued name without having joined anything.
    net.queuedRoomName = "a";
    net.SwitchRooms("b", Mode::KIOSK);  // not in a room
    EXPECT_TRUE(rooms->calls.empty());

    rooms->PutInRoom("a");
    net.SwitchRooms("a", Mode::KIOSK);  // the name already queued
    EXPECT_TRUE(rooms->calls.empty());

    // "B" differs from the queued "a", so the old room is left before the new one is joined. The
    // queued name keeps its capital; the join uses "b".
    net.SwitchRooms("B", Mode::COLLABORATE);
    EXPECT_EQ(rooms->calls, (std::vector<std::string>{"Leave", "PlayerProps", "Join b"}));
    EXPECT_EQ(net.queuedRoomName, "B");
    EXPECT_EQ(net.GetCollabMode(), Mode::COLLABORATE);
}

struct ViewCase {
    viewer::ViewType type;
    const char* method;
};

TEST_F(CollabTest, FprViewSetsPlayerPropertiesAndPublishesTheMethodWhenPresenting) {
    VRCollabNetworkManager& net = VRCollabNetworkManager::instance();
    net.SendFPRViewMessage("vre", "fpr", viewer::ViewType::DEFAULT);  // not connected
    EXPECT_TRUE(rooms->calls.empty());

    rooms->PutInRoom("room");
    // The room names no presenter yet, so in collaborate mode the view goes to the player's own
    // properties and the room is left alone.
    net.collabMode = Mode::COLLABORATE;  // not the presenter: properties of the player only
    net.SendFPRViewMessage("vre", "fpr", viewer::ViewType::HOTSPOT);
    ASSERT_EQ(rooms->playerWrites.size(), 1u);
    EXPECT_EQ(std::get<std::string>(rooms->playerWrites[0].at("vre_viewing")), "vre");
    EXPECT_EQ(std::get<std::string>(rooms->playerWrites[0].at("fpr_viewing")), "fpr");
    EXPECT_TRUE(rooms->roomWrites.empty());

    // Presenting: by the room's "presenter" in collaborate mode, always in kiosk mode.
    rooms->roomTable["presenter"] = 1.0;
    const ViewCase cases[] = {{viewer::ViewType::DEFAULT, "linear"},
                              {viewer::ViewType::HOTSPOT, "hotspot"},
                              {viewer::ViewType::COLLAB_HOTSPOT, "hotspot"},
                              {viewer::ViewType::COLLAB_FLOORPLAN_HOTSPOT, "floorplan"},
                              {viewer::ViewType::FLOORPLAN_HOTSPOT, "floorplan"},
                              {viewer::ViewType::SCENE_GROUP, "linear"}};
    // The writes are cleared before the call, so the count of 1 belongs to this view type and not
    // to an earlier one.
    for (const ViewCase& c : cases) {
        rooms->roomWrites.clear();
        net.SendFPRViewMessage("v", "f", c.type);
        ASSERT_EQ(rooms->roomWrites.size(), 1u);
        EXPECT_EQ(std::get<std::string>(rooms->roomWrites[0].at("nav_method")), c.method);
        EXPECT_EQ(std::get<std::string>(rooms->roomWrites[0].at("cur_fpr")), "f");
        EXPECT_EQ(std::get<std::string>(rooms->roomWrites[0].at("cur_vre")), "v");
    }
    // 1.0 above stood for this device and 2.0 names another actor, so the same call now writes
    // nothing to the room.
    rooms->roomTable["presenter"] = 2.0;
    rooms->roomWrites.clear();
    net.SendFPRViewMessage("v", "f", viewer::ViewType::DEFAULT);
    EXPECT_TRUE(rooms->roomWrites.empty());
    // The room still names actor 2, yet the view is published: in kiosk mode the presenter
    // property doesn't matter.
    net.collabMode = Mode::KIOSK;
    net.SendFPRViewMessage("v", "f", viewer::ViewType::DEFAULT);
    EXPECT_EQ(rooms->roomWrites.size(), 1u);
}

TEST_F(CollabTest, HeadTrackerStatusGoesToTheGroupOfTheRole) {
    VRCollabNetworkManager& net = VRCollabNetworkManager::instance();
    // Outside a room nothing is sent, which is why the four calls in this test leave three events.
    net.SendHeadTrackerMessage(false);
    EXPECT_TRUE(rooms->events.empty());
    rooms->PutInRoom("room");
    net.SendHeadTrackerMessage(false);
    // The group follows the presenter mark, which only a change notice
    // naming this device sets; a kiosk device sends on group 1.
    net.collabMode = Mode::KIOSK;
    net.SendHeadTrackerMessage(true);
    net.collabMode = Mode::COLLABORATE;
    rooms->roomTable["presenter"] = 1.0;
    // Once this notice has arrived the same call goes to group 0; as a follower or in kiosk mode
    // it went to group 1.
    net.OnPhotonCustomRoomPropertiesChanged({{"presenter", 1.0}});
    net.SendHeadTrackerMessage(true);
    ASSERT_EQ(rooms->events.size(), 3u);
    EXPECT_EQ(rooms->events[0].code, 30);
    EXPECT_EQ(rooms->events[0].group, 1);
    EXPECT_FALSE(std::get<bool>(rooms->events[0].content.at("headsetstatus")));
    EXPECT_EQ(rooms->events[1].group, 1);
    EXPECT_TRUE(std::get<bool>(rooms->events[1].content.at("headsetstatus")));
    EXPECT_EQ(rooms->events[2].group, 0);
}

TEST_F(CollabTest, WithoutARoomClientEverythingReadsDisconnected) {
    VRCollabNetworkManager::DefaultRoomClient().reset();
    // Made directly, after the default client is cleared, so this manager starts without one.
    auto& net = engine.CreateObject("Net").AddComponent<VRCollabNetworkManager>();
    EXPECT_FALSE(net.connected());
    EXPECT_FALSE(net.connecting());
    EXPECT_EQ(net.connectionState(), ClientState::Disconnected);
    // With no client to call, these calls and the frame must simply return; the room name is
    // queued all the same.
    net.InitPhoton("room", "", Mode::KIOSK);
    net.SendHeadTrackerMessage(true);
    net.Disconnect();
    Frame();
    EXPECT_EQ(net.queuedRoomName, "room");
}

}  // namespace
}  // namespace collab
