// The room layer's contract, run against the in-process hub and against a
// real mosquitto on loopback with the project's ACL.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/MqttConnection.h"
#include "platform/RoomTableCodec.h"
#include "platform/RoomTopics.h"
#include "support/RoomTestKit.h"

using namespace platform;
using testsupport::PumpUntil;
using testsupport::RoomPeer;

namespace {

// Each TEST_P in this class runs once per backend, so every expectation has to hold for both. A
// test adds peers, and the helpers pump all of them together, because a join or a change made by
// one peer is complete only once the others have been serviced too.
class RoomContract : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // A skip or a fatal failure in SetUp keeps the test body from running, so the bodies can
        // use backend without checking it.
        if (GetParam() == "mqtt") {
            if (!testsupport::MosquittoBroker::Installed()) GTEST_SKIP() << "mosquitto is not installed (scripts/setup)";
            backend = std::make_unique<testsupport::MqttBackend>();
        } else {
            backend = std::make_unique<testsupport::HubBackend>();
        }
        ASSERT_TRUE(backend->ready()) << "the broker did not start";
    }

    // The recorder is attached and the name and properties are set before any connection is made.
    // The first join therefore already carries them, and no early notice is missed.
    std::unique_ptr<RoomPeer> Peer(const std::string& name) {
        auto peer = std::make_unique<RoomPeer>();
        peer->client = backend->MakeClient();
        peer->notes->Attach(*peer->client);
        peer->client->SetLocalPlayerName(name);
        peer->client->SetLocalPlayerProperties({{"mode", "ziview_mode_participant"}, {"display_name", name}}, false);
        return peer;
    }

    // Built anew on each call because tests add and remove peers. A list kept across such a change
    // could hold a dangling pointer.
    std::vector<RoomPeer*> All() {
        std::vector<RoomPeer*> all;
        for (auto& p : peers) all.push_back(p.get());
        return all;
    }

    // The reference stays valid when more peers are added, since the vector moves only the owning
    // pointers and not the peers themselves.
    RoomPeer& Add(const std::string& name) {
        peers.push_back(Peer(name));
        return *peers.back();
    }

    // The call only starts the attempt, and the peer is connected after some pumping. A failed
    // ASSERT here leaves just this helper, so the test body goes on to its own checks.
    void Connect(RoomPeer& p) {
        ASSERT_TRUE(p.client->ConnectUsingSettings("0.1.21"));
        EXPECT_TRUE(p.client->connecting());
        ASSERT_TRUE(PumpUntil(All(), [&] { return p.client->connected(); }));
        EXPECT_EQ(p.client->connectionState(), ClientState::ConnectedToMaster);
    }

    void Join(RoomPeer& p, const std::string& room) {
        ASSERT_TRUE(p.client->JoinOrCreateRoom(room));
        ASSERT_TRUE(PumpUntil(All(), [&] { return p.client->inRoom(); }));
    }

    void ConnectAndJoin(RoomPeer& p, const std::string& room) {
        Connect(p);
        Join(p, room);
    }

    // Lets everything in flight arrive.
    void Settle() {
        // With a real broker messages travel through sockets, so the peers are pumped for the
        // whole 0.15: the condition is never true and cannot end the wait early.
        if (backend->real()) {
            // A marker round trip on a spare client orders after all earlier traffic.
            PumpUntil(All(), [] { return false; }, 0.15);
        } else {
            // The hub works in-process, so rounds of servicing replace waiting. Several are made
            // because a peer may react to what it got in one round, and a peer earlier in the list
            // sees that reaction only in the next.
            for (int i = 0; i < 4; ++i)
                for (auto* p : All()) p->Service();
        }
    }

    // Declared before peers, so it is destroyed after them. Clients can still say goodbye through
    // a backend that exists.
    std::unique_ptr<testsupport::RoomBackend> backend;
    std::vector<std::unique_ptr<RoomPeer>> peers;
};

TEST_P(RoomContract, TheSnapshotArrivesAsOneNoticeBeforeJoinedWithTheRoomInPlace) {
    RoomPeer& host = Add("host");
    ConnectAndJoin(host, "kiosk-1");
    // Two separate calls, so the room's state has to be merged from both. The late peer must get
    // the four keys as one change and not as a replay of two.
    host.client->SetRoomProperties({{"presenter", 1.0}, {"cur_vre", "v1"}}, false);
    host.client->SetRoomProperties({{"cur_fpr", "f1"}, {"battery_level", 0.5f}}, false);
    Settle();

    RoomPeer& late = Add("late");
    ConnectAndJoin(late, "kiosk-1");
    const auto& n = late.notes->notices;
    // The positions in the recorded list show the order of the notices. find returns the first
    // occurrence of each, and the snapshot's must come before the join's.
    auto snapshot = std::find(n.begin(), n.end(), "OnPhotonCustomRoomPropertiesChanged");
    auto joined = std::find(n.begin(), n.end(), "OnJoinedRoom");
    ASSERT_NE(snapshot, n.end());
    ASSERT_NE(joined, n.end());
    EXPECT_LT(snapshot, joined);
    ASSERT_EQ(late.notes->changes.size(), 1u);
    const RoomTable expected{{"presenter", 1.0}, {"cur_vre", "v1"}, {"cur_fpr", "f1"}, {"battery_level", 0.5f}};
    EXPECT_EQ(late.notes->changes[0], expected);
    // When the snapshot notice is raised, the late peer must already count as in the room, with a
    // valid actor number and both players listed, so that a handler can query the client at that
    // moment.
    EXPECT_TRUE(late.notes->inRoomAtSnapshot);
    EXPECT_GT(late.notes->actorAtSnapshot, 0);
    EXPECT_EQ(late.notes->playersAtSnapshot, 2u);
    EXPECT_EQ(late.client->roomName(), "kiosk-1");
    EXPECT_EQ(late.client->roomProperties(), expected);

    // The host hears of the arrival with the player's properties.
    ASSERT_TRUE(PumpUntil(All(), [&] { return host.notes->joined.size() == 1; }));
    EXPECT_EQ(host.notes->joined[0].actorNumber, late.client->localActorNumber());
    EXPECT_EQ(host.notes->joined[0].name, "late");
    EXPECT_EQ(*host.notes->joined[0].properties.at("display_name").text(), "late");
}

TEST_P(RoomContract, OneSetCallIsOneNoticeWithItsKeysForEveryoneTheWriterToo) {
    RoomPeer& a = Add("a");
    RoomPeer& b = Add("b");
    ConnectAndJoin(a, "room");
    ConnectAndJoin(b, "room");
    Settle();
    // The counts below start from zero, whatever the joins themselves have recorded.
    a.notes->changes.clear();
    b.notes->changes.clear();

    const RoomTable call{{"cur_fpr", "f2"}, {"cur_vre", "v2"}, {"nav_method", "hotspot"}};
    a.client->SetRoomProperties(call, true);
    EXPECT_EQ(*a.client->roomProperties().at("cur_fpr").text(), "f2");  // the writer's cache at once
    ASSERT_TRUE(PumpUntil(All(), [&] { return a.notes->changes.size() == 1 && b.notes->changes.size() == 1; }));
    // The wait above ends as soon as each peer has one notice. Settling before counting again
    // gives a duplicate, or a notice per key, time to show up.
    Settle();
    EXPECT_EQ(a.notes->changes.size(), 1u);
    EXPECT_EQ(b.notes->changes.size(), 1u);
    EXPECT_EQ(a.notes->changes[0], call);
    EXPECT_EQ(b.notes->changes[0], call);

    // A second call merges and deletes nothing; the kinds stay.
    b.client->SetRoomProperties({{"presenter", 2.0}, {"show_markup", true}}, false);
    ASSERT_TRUE(PumpUntil(All(), [&] { return a.notes->changes.size() == 2; }));
    // Three keys from the first call and two new ones from the second make five. The number 2.0
    // has to remain a double and not come back as an integer.
    const RoomTable now = a.client->roomProperties();
    EXPECT_EQ(now.size(), 5u);
    EXPECT_TRUE(std::holds_alternative<double>(now.at("presenter")));
    EXPECT_EQ(now, b.client->roomProperties());
}

TEST_P(RoomContract, EventsNeverReachTheSenderAndGroupsReachOnlyThoseWhoEnabledThem) {
    RoomPeer& host = Add("host");
    RoomPeer& p1 = Add("p1");
    RoomPeer& p2 = Add("p2");
    ConnectAndJoin(host, "session");
    ConnectAndJoin(p1, "session");
    ConnectAndJoin(p2, "session");
    // The host listens to group 1 and both participants to group 2. Group 0, used below, needs no
    // enabling.
    host.client->SetReceivingGroup(1, true);
    p1.client->SetReceivingGroup(2, true);
    p2.client->SetReceivingGroup(2, true);
    Settle();

    // Event 44 in group 0 reaches p1 and p2, event 43 in group 2 reaches both again, and event 10
    // in group 1 reaches only the host. That gives counts of 2, 2 and 1.
    host.client->RaiseEvent(44, {}, 0);
    host.client->RaiseEvent(43, {{"pitch", 10.0f}, {"yaw", RoomValue(std::int64_t{20})}}, 2);
    p1.client->RaiseEvent(10, {{"euler", "1 2 3"}}, 1);
    ASSERT_TRUE(PumpUntil(All(), [&] {
        return p1.notes->events.size() == 2 && p2.notes->events.size() == 2 && host.notes->events.size() == 1;
    }));
    Settle();
    EXPECT_EQ(p1.notes->events.size(), 2u);  // its own 10 never comes back
    EXPECT_EQ(host.notes->events.size(), 1u);
    EXPECT_EQ(p2.notes->events.size(), 2u) << "group 1 is the host's only";
    const int hostActor = host.client->localActorNumber();
    // Events from one sender arrive in the order they were raised, so 44 comes before 43.
    EXPECT_EQ(p2.notes->events[0].code, 44);
    EXPECT_EQ(p2.notes->events[0].sender, hostActor);
    EXPECT_EQ(p2.notes->events[1].code, 43);
    EXPECT_TRUE(std::holds_alternative<float>(p2.notes->events[1].content.at("pitch")));
    EXPECT_EQ(host.notes->events[0].code, 10);
    EXPECT_EQ(host.notes->events[0].sender, p1.client->localActorNumber());
}

TEST_P(RoomContract, ActorNumbersAreUniqueAgreedAndNeverReusedUnderConcurrentJoins) {
    for (int i = 0; i < 4; ++i) Add("p" + std::to_string(i));
    // All peers connect first, so that the joins below start together and compete for numbers in a
    // room that does not exist yet.
    for (auto* p : All()) ASSERT_TRUE(p->client->ConnectUsingSettings("0.1.21"));
    ASSERT_TRUE(PumpUntil(All(), [&] {
        return std::all_of(peers.begin(), peers.end(), [](auto& p) { return p->client->connected(); });
    }));
    for (auto* p : All()) ASSERT_TRUE(p->client->JoinOrCreateRoom("busy"));  // all at once
    ASSERT_TRUE(PumpUntil(All(), [&] {
        return std::all_of(peers.begin(), peers.end(), [](auto& p) { return p->client->inRoom(); });
    }, 10.0));
    Settle();
    std::set<int> actors;
    // A set drops duplicates, so four entries for four peers means that no number was given twice.
    for (auto* p : All()) actors.insert(p->client->localActorNumber());
    EXPECT_EQ(actors.size(), 4u);
    EXPECT_GE(*actors.begin(), 1);
    for (auto* p : All()) {
        std::set<int> seen;
        for (const auto& player : p->client->playerList()) seen.insert(player.actorNumber);
        EXPECT_EQ(seen, actors) << "every member sees the same numbers";
    }
    const int highest = *actors.rbegin();
    // The highest leaves; a newcomer does not get that number again.
    RoomPeer* leaving = nullptr;
    for (auto* p : All())
        if (p->client->localActorNumber() == highest) leaving = p;
    // Three members stay, so the room lives on and has to remember its highest number. If 1 to 4
    // were given out and 4 leaves, the newcomer must get at least 5, though 4 is free.
    ASSERT_TRUE(leaving->client->LeaveRoom());
    RoomPeer& next = Add("next");
    ConnectAndJoin(next, "busy");
    EXPECT_GT(next.client->localActorNumber(), highest);
}

TEST_P(RoomContract, ALostConnectionLeavesTheRoomWithItsLastProperties) {
    RoomPeer& a = Add("a");
    RoomPeer& b = Add("b");
    ConnectAndJoin(a, "room");
    ConnectAndJoin(b, "room");
    // Changed after the join, so the notice about b's departure must carry this later value and
    // not the participant mode that b came in with.
    b.client->SetLocalPlayerProperties({{"mode", "ziview_mode_host"}}, false);
    Settle();
    const int bActor = b.client->localActorNumber();
    // Cuts the connection from the backend's side, without b asking to leave. The number is read
    // beforehand, as b may no longer have one afterwards.
    backend->Drop(*b.client);
    // The two sides learn of the loss separately, so the wait covers both the remaining member's
    // notice and the dropped client's own state.
    ASSERT_TRUE(PumpUntil(All(), [&] { return a.notes->left.size() == 1 && !b.client->connected(); }));
    EXPECT_EQ(a.notes->left[0].actorNumber, bActor);
    EXPECT_EQ(*a.notes->left[0].properties.at("mode").text(), "ziview_mode_host");
    EXPECT_EQ(a.client->playerList().size(), 1u);
    EXPECT_TRUE(b.notes->Has("OnDisconnectedFromPhoton"));
    EXPECT_EQ(b.client->connectionState(), ClientState::Disconnected);
}

TEST_P(RoomContract, AClientDestroyedInARoomLeavesIt) {
    RoomPeer& a = Add("a");
    RoomPeer& b = Add("b");
    ConnectAndJoin(a, "room");
    ConnectAndJoin(b, "room");
    Settle();
    const int bActor = b.client->localActorNumber();
    // Destroys the peer together with its client, so the reference b dangles from here on. That is
    // why its actor number was copied first.
    peers.pop_back();  // b goes with its client
    ASSERT_TRUE(PumpUntil(All(), [&] { return a.notes->left.size() == 1; }));
    EXPECT_EQ(a.notes->left[0].actorNumber, bActor);
}

TEST_P(RoomContract, AReusedRoomNameStartsANewInstanceWithoutTheLastSessionsKeys) {
    RoomPeer& a = Add("a");
    ConnectAndJoin(a, "kiosk");
    a.client->SetRoomProperties({{"ended", true}, {"allow_nav", false}}, false);
    Settle();
    ASSERT_TRUE(a.client->LeaveRoom());
    // The peer counts as out of the room at once, but the leave is still under way. Until it has
    // finished, a new join is refused.
    EXPECT_FALSE(a.client->inRoom());
    EXPECT_FALSE(a.client->JoinOrCreateRoom("kiosk")) << "refused while leaving";
    // The notice may date from the first connect, so the state is checked as well. Only that shows
    // that the leave is complete.
    ASSERT_TRUE(PumpUntil(All(), [&] { return a.notes->Has("OnConnectedToMaster") &&
                                              a.client->connectionState() == ClientState::ConnectedToMaster; }));
    Settle();
    // The only member has left, so the name now belongs to a new instance: no properties, no
    // snapshot notice, and actor numbers that start again at 1. In a room that is still occupied
    // the numbers would continue.
    RoomPeer& b = Add("b");
    ConnectAndJoin(b, "kiosk");
    EXPECT_TRUE(b.client->roomProperties().empty());
    EXPECT_TRUE(b.notes->changes.empty());
    EXPECT_EQ(b.client->localActorNumber(), 1);
}

TEST_P(RoomContract, JoinsAreRefusedUnlessConnectedAndOutOfARoom) {
    RoomPeer& a = Add("a");
    // The refusals follow the client's states in turn: not connected, an empty name, a join
    // already under way, and already in a room. Each returns false directly, without a wait.
    EXPECT_FALSE(a.client->JoinOrCreateRoom("r"));
    Connect(a);
    EXPECT_FALSE(a.client->JoinOrCreateRoom(""));
    ASSERT_TRUE(a.client->JoinOrCreateRoom("r"));
    EXPECT_FALSE(a.client->JoinOrCreateRoom("r")) << "already joining";
    ASSERT_TRUE(PumpUntil(All(), [&] { return a.client->inRoom(); }));
    EXPECT_FALSE(a.client->JoinOrCreateRoom("other"));
    // The state changes at once, while the notice is delivered by later servicing, so only the
    // notice is waited for.
    a.client->Disconnect();
    EXPECT_FALSE(a.client->connected());
    ASSERT_TRUE(PumpUntil(All(), [&] { return a.notes->Has("OnDisconnectedFromPhoton"); }));
}

// The parameter doubles as the test name's suffix, as in "/hub" and "/mqtt". Names of further
// backends may therefore hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, RoomContract, ::testing::Values("hub", "mqtt"),
                         [](const auto& p) { return p.param; });

// Broker-only: what the ACL and the topic-derived sender give.
class MqttRoom : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::MosquittoBroker::Installed()) GTEST_SKIP() << "mosquitto is not installed";
        ASSERT_TRUE(backend.ready());
    }
    // Returned by value. The recorder and the client are both held by pointer, so attaching one to
    // the other here still holds once the peer has been moved to the caller.
    RoomPeer Make(const std::string& name) {
        RoomPeer p;
        p.client = backend.MakeClient();
        p.notes->Attach(*p.client);
        p.client->SetLocalPlayerName(name);
        return p;
    }
    testsupport::MqttBackend backend;
};

TEST_F(MqttRoom, ASpoofedSenderOrANonMemberIsNeverHeard) {
    RoomPeer host = Make("host");
    RoomPeer part = Make("part");
    std::vector<RoomPeer*> all{&host, &part};
    for (auto* p : all) ASSERT_TRUE(p->client->ConnectUsingSettings("0.1.21"));
    ASSERT_TRUE(PumpUntil(all, [&] { return host.client->connected() && part.client->connected(); }));
    ASSERT_TRUE(host.client->JoinOrCreateRoom("s"));
    ASSERT_TRUE(PumpUntil(all, [&] { return host.client->inRoom(); }));
    ASSERT_TRUE(part.client->JoinOrCreateRoom("s"));
    ASSERT_TRUE(PumpUntil(all, [&] { return part.client->inRoom(); }));

    // The cast is valid because this fixture's backend makes MQTT clients. The test needs the
    // concrete type for the room instance and client id, which are parts of the topic names.
    auto& hostMqtt = static_cast<MqttRoomClient&>(*host.client);
    // The version and room must match those used to connect and join. With other values the forged
    // messages would go to topics nobody listens to, and the test would pass without proving
    // anything.
    const RoomTopics topics("zirko-test", "0.1.21", "s");
    const std::string inst = hostMqtt.roomInstance();
    MqttConnectOptions o;
    o.host = "127.0.0.1";
    o.port = backend.port();
    o.clientId = "zintruder";
    MqttConnection intruder(o);
    // The outside client is polled inside the condition, so the members keep being serviced while
    // it connects.
    ASSERT_TRUE(PumpUntil(all, [&] {
        for (auto& in : intruder.Take())
            if (in.kind == MqttInbound::Kind::Connected) return true;
        return false;
    }));
    // A well-formed event, so a receiver cannot be dropping it merely because it fails to decode.
    const Bytes forged = EncodeRoomTable({{"code", RoomValue(std::int64_t{44})}, {"content", RoomTable{}}});
    // In the host's name: the broker's ACL drops it.
    intruder.Publish(topics.event(inst, hostMqtt.clientId(), 0), forged, 1, false);
    // In its own name, as a non-member: the receivers drop it.
    intruder.Publish(topics.event(inst, "zintruder", 0), forged, 1, false);
    // A forged presence for the host, and a forged "ended" change in its name.
    intruder.Publish(topics.presence(hostMqtt.clientId()), {}, 1, true);
    // If this were accepted, the participant would record a change with "ended" set. The empty
    // presence above would likewise show up as a departure and a shorter player list.
    intruder.Publish(topics.changes(inst, hostMqtt.clientId()),
                     EncodeRoomTable({{"seq", RoomValue(std::int64_t{99})}, {"t", RoomTable{{"ended", true}}}}), 1, false);

    // The real host's event, sent after, arrives; nothing forged before it did.
    host.client->RaiseEvent(45, {}, 0);
    ASSERT_TRUE(PumpUntil(all, [&] { return !part.notes->events.empty(); }));
    ASSERT_EQ(part.notes->events.size(), 1u);
    EXPECT_EQ(part.notes->events[0].code, 45);
    EXPECT_TRUE(part.notes->left.empty());
    EXPECT_TRUE(part.notes->changes.empty());
    EXPECT_EQ(part.client->playerList().size(), 2u);
}

TEST_F(MqttRoom, NoBrokerIsAFailedConnectWithItsCause) {
    RoomPeer a = Make("a");
    // The port is read while the broker still runs. The client then aims at a port that was real
    // but no longer answers.
    a.client->settings().serverPort = backend.port();
    backend.broker.Stop();
    // Starting the attempt succeeds even with no broker there. The failure comes later as a
    // notice, and the one naming the cause must be the first recorded.
    ASSERT_TRUE(a.client->ConnectUsingSettings("0.1.21"));
    std::vector<RoomPeer*> all{&a};
    ASSERT_TRUE(PumpUntil(all, [&] { return a.notes->Has("OnDisconnectedFromPhoton"); }));
    EXPECT_EQ(a.notes->notices.front(), "OnFailedToConnectToPhoton ExceptionOnConnect");
    EXPECT_FALSE(a.client->connecting());
}

TEST(MqttRoomClient, KeepsTheLeastIntervalBetweenConnectAttempts) {
    // The client reads its time from this variable, so the test can move past the interval without
    // waiting for it.
    double now = 100.0;
    MqttRoomClient client([&] { return now; });
    client.settings().serverHost = "127.0.0.1";
    client.settings().serverPort = 9;  // discard port: nothing listens on loopback
    client.settings().minConnectInterval = 2.0;
    testsupport::NoticeRecorder notes;
    ASSERT_TRUE(client.ConnectUsingSettings("0.1.21"));
    std::vector<RoomPeer*> none;
    // This limit uses the real clock, because the client's own clock stands still at 100 while the
    // refused connection is reported. Without it, a missing notice would keep the loop running
    // forever.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!notes.Has("OnDisconnectedFromPhoton") && std::chrono::steady_clock::now() < until) {
        client.Service(notes);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(notes.Has("OnDisconnectedFromPhoton"));
    // One second after the attempt at 100, less than the interval of 2, so the call is refused and
    // no attempt begins. At 102.5 the gap is 2.5 and a new attempt may start.
    now = 101.0;
    EXPECT_FALSE(client.ConnectUsingSettings("0.1.21"));
    EXPECT_FALSE(client.connecting());
    now = 102.5;
    EXPECT_TRUE(client.ConnectUsingSettings("0.1.21"));
}

}  // namespace
