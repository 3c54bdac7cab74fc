// The sample room client's service over the in-process room hub: two
// clients meet in a room by name, events reach the other one (and the
// sender too when sent to all) in the handed-on form, a leaving player is
// reported, and the sample client drives the connection from its own frames.
#include "devtools/RoomLayerSampleService.h"

#include <gtest/gtest.h>

#include "DevtoolsFixture.h"
#include "devtools/TestNetworkManager.h"
#include "platform/RoomHub.h"

using devtools::ReceiverGroup;
using devtools::RoomLayerSampleService;
using devtools::SampleEvent;

namespace {

class RoomLayerSampleServiceTest : public devtoolstest::DevtoolsTest {
protected:
    std::shared_ptr<platform::RoomHub> hub = std::make_shared<platform::RoomHub>();
    RoomLayerSampleService a{hub->MakeClient(), "127.0.0.1", 1883};
    RoomLayerSampleService b{hub->MakeClient(), "127.0.0.1", 1883};
    std::vector<SampleEvent> atA, atB;

    void Pump() {
        for (int i = 0; i < 3; ++i) {
            a.Service();
            b.Service();
        }
    }
    void Meet() {
        a.AddEventHandler([this](const SampleEvent& e) { atA.push_back(e); });
        b.AddEventHandler([this](const SampleEvent& e) { atB.push_back(e); });
        int connects = 0;
        a.connectedToMaster.Subscribe([&] { ++connects; });
        ASSERT_TRUE(a.ConnectToRegion("us", "1.0"));
        ASSERT_TRUE(b.ConnectToRegion("", "1.0"));
        Pump();
        ASSERT_EQ(connects, 1);
        ASSERT_TRUE(a.CreateRoom("TEST1", {true, true, 4}));
        Pump();
        ASSERT_TRUE(b.JoinRoom("TEST1"));
        Pump();
        ASSERT_TRUE(a.client().inRoom());
        ASSERT_TRUE(b.client().inRoom());
    }
};

TEST_F(RoomLayerSampleServiceTest, TwoClientsMeetByNameAndEventsArriveInTheHandedOnForm) {
    Meet();
    EXPECT_EQ(a.client().settings().serverHost, "127.0.0.1");
    EXPECT_EQ(a.PlayerDescriptions().size(), 2u);
    ASSERT_EQ(a.RoomDescriptions().size(), 1u);
    EXPECT_NE(a.RoomDescriptions()[0].find("TEST1"), std::string::npos);
    a.SetLocalPlayerName("Ann");
    EXPECT_EQ(a.localPlayerName(), "Ann");

    ASSERT_TRUE(a.RaiseEvent(1, {{"message", "hi"}, {"n", 3.0}, {"senderName", "sample"}}, false, ReceiverGroup::Others));
    Pump();
    EXPECT_TRUE(atA.empty()) << "the others only";
    ASSERT_EQ(atB.size(), 1u);
    const SampleEvent& e = atB[0];
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.sender, a.client().localActorNumber());
    EXPECT_TRUE(e.isTable);
    using Entry = std::pair<std::optional<std::string>, std::optional<std::string>>;
    EXPECT_EQ(e.entries, (std::vector<Entry>{{"message", "hi"}, {"n", std::nullopt}, {"senderName", "sample"}}));
    EXPECT_NE(e.tableText.find("hi"), std::string::npos);

    ASSERT_TRUE(b.RaiseEvent(2, {{"message", "all"}}, true, ReceiverGroup::All));
    Pump();
    ASSERT_EQ(atA.size(), 1u);
    ASSERT_EQ(atB.size(), 2u) << "to all includes the sender";
    EXPECT_EQ(atB[1].code, 2);
    EXPECT_EQ(atB[1].sender, b.client().localActorNumber());
}

TEST_F(RoomLayerSampleServiceTest, ARandomJoinIsRefusedAndALeavingPlayerIsReported) {
    Meet();
    std::vector<std::string> left;
    a.otherPlayerLeft.Subscribe([&](std::string p) { left.push_back(p); });
    EXPECT_FALSE(b.JoinRandomRoom()) << "no room list to pick from";
    b.client().LeaveRoom();
    Pump();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_FALSE(left[0].empty());
    EXPECT_EQ(a.PlayerDescriptions().size(), 1u);
}

TEST_F(RoomLayerSampleServiceTest, TheSampleClientServicesTheLayerFromItsFrames) {
    auto rooms = std::make_shared<RoomLayerSampleService>(hub->MakeClient(), "127.0.0.1", 1883);
    auto& client = engine.CreateObject("rooms").AddComponent<devtools::TestNetworkManager>();
    client.rooms = rooms;
    Frames(3);
    EXPECT_TRUE(rooms->client().connected()) << "the connect notice came through the client's own update";
    ASSERT_TRUE(rooms->JoinRoom("TEST1"));
    Frames(3);
    EXPECT_TRUE(rooms->client().inRoom());
}

}  // namespace
