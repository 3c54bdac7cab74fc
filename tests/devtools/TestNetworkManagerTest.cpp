/*
 * Drives the sample room client through a fake room layer that records its calls and raised events
 * and lets a test fire the layer's callbacks. The client connects on its first frame, and its
 * reactions are read from three places: the fake's records, the log and the widgets of the debug
 * GUI. State changes show in the widgets only after another frame, so tests call Frame before
 * reading captions. Sending starts on joining a room and runs on engine time.
 */
#include "devtools/TestNetworkManager.h"

#include "DevtoolsFixture.h"
#include "FakeSampleRooms.h"
#include "engine/Button.h"
#include "engine/Text.h"

using devtools::DevGui;
using devtools::DevGuiLayer;
using devtools::TestNetworkManager;
using devtoolstest::FakeSampleRooms;

namespace {

class SampleRoomClientTest : public devtoolstest::DevtoolsTest {
protected:
    SampleRoomClientTest() {
        // 95.25 and 1.44 have more than one decimal, so the messages show how the client rounds
        // them.
        tracked.transform().SetEulerAngles({10, 95.25f, 0});
        tracked.transform().SetPosition({1, 1.44f, -2});
        client = &engine.CreateObject("rooms").AddComponent<TestNetworkManager>();
        // Both fields must be set before the first Frame: the client connects there, and without a
        // room layer it only warns.
        client->rooms = rooms;
        client->trackedObject = &tracked;
        Frame();
    }
    const DevGui& Gui() { return DevGuiLayer::Of(engine).gui(); }
    // Captions come in widget order, so an index here is also the index that Click takes.
    std::vector<std::string> Captions() {
        std::vector<std::string> out;
        for (const auto& w : Gui().widgets()) out.push_back(w.text);
        return out;
    }
    // Counts only events under the rotation sender label. The lookup throws if an event has no
    // senderName or if it is not a string.
    std::size_t RotationsSent() const {
        std::size_t n = 0;
        for (const auto& r : rooms->raised) {
            n += std::get<std::string>(r.content.at("senderName")) == TestNetworkManager::kSenderLabel;
        }
        return n;
    }

    // Shared with the client, so the records can still be read after the client is destroyed.
    std::shared_ptr<FakeSampleRooms> rooms = std::make_shared<FakeSampleRooms>();
    engine::SceneObject& tracked = engine.CreateObject("Tracked");
    TestNetworkManager* client = nullptr;
};

TEST_F(SampleRoomClientTest, ConnectsAndOffersRoomButtonsOnlyWhileConnectedOutsideARoom) {
    // The fixture's Frame has already run the client's start, so the connect call is there before
    // the test does anything.
    EXPECT_EQ(rooms->calls, (std::vector<std::string>{"Connect us 1.0"}));
    EXPECT_EQ(rooms->handlers.size(), 1u);
    Frame();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Connecting"}));

    rooms->Connected();
    EXPECT_EQ(IndexOf("ON_CONNECT"), 0);
    EXPECT_EQ(IndexOf("1.66"), 1);
    Frame();
    ASSERT_EQ(Captions(), (std::vector<std::string>{"ConnectedToMaster", "Create Room", "Join private Room",
                                                    "Join Random Room"}));
    const float ys[3] = {100, 200, 300};
    // Starts at 1 because widget 0 is the status text; button i is therefore checked against ys[i
    // - 1].
    for (std::size_t i = 1; i < 4; ++i) {
        const auto& r = Gui().widgets()[i].rect;
        EXPECT_EQ(r.x, 100);
        EXPECT_EQ(r.y, ys[i - 1]);
        EXPECT_EQ(r.width, 250);
        EXPECT_EQ(r.height, 100);
    }
    struct Case {
        std::size_t widget;
        const char* call;
    } cases[] = {{1, "Create TEST1 open=1 visible=1 max=4"}, {2, "Join SecretRoom"}, {3, "JoinRandom"}};
    for (const auto& c : cases) {
        DevGuiLayer::Of(engine).Click(c.widget);
        Frame();
        EXPECT_EQ(rooms->calls.back(), c.call);
    }
    // One connect plus three clicks makes four; a click repeated on later frames would add more.
    EXPECT_EQ(rooms->calls.size(), 4u) << "each click once";
    // The shown buttons are engine buttons: a pointer click on one is the same click.
    engine::SceneObject* shown = engine.Find("Widget2");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetComponentInChildren<engine::Text>()->text(), "Join private Room");
    shown->GetComponent<engine::Button>()->onClick.Invoke();
    Frame();
    EXPECT_EQ(rooms->calls.back(), "Join SecretRoom");
    EXPECT_EQ(rooms->calls.size(), 5u);

    rooms->Joined("test1");
    Frame();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Joined"})) << "no buttons in a room";
    // The same press outside a room joins a random one, so being in a room is what stops it here.
    Press(platform::Key::MousePrimary);
    EXPECT_EQ(rooms->calls.back(), "Join SecretRoom") << "a click in a room does nothing";
    EXPECT_EQ(rooms->calls.size(), 5u);
}

// Connected is not raised first: the press asks for a room even while the client is still
// connecting.
TEST_F(SampleRoomClientTest, ClickOutsideARoomJoinsARandomOne) {
    Press(platform::Key::MousePrimary);
    EXPECT_EQ(rooms->calls.back(), "JoinRandom");
}

TEST_F(SampleRoomClientTest, SendsTheRotationTwiceASecondPerJoin) {
    rooms->Connected();
    rooms->Joined("test1");
    EXPECT_GE(IndexOf("OnJoinRoom"), 0);
    ASSERT_EQ(rooms->raised.size(), 1u) << "the loop's first send is at once";
    const auto& first = rooms->raised.front();
    EXPECT_EQ(first.code, 1);
    EXPECT_FALSE(first.reliable);
    EXPECT_EQ(first.receivers, devtools::ReceiverGroup::MasterClient);
    // 95.25 becomes 95.3: an exact half is rounded away from zero, where printf's "%.1f" would
    // normally give 95.2.
    EXPECT_EQ(std::get<std::string>(first.content.at("message")), "(10.0, 95.3, 0.0)");
    // Steps of 0.05 s give about ten sends in 5 s at one each half second. The range 9 to 10
    // allows the last to fall just past the end, and the 1 taken off is the immediate send on
    // joining.
    For(5.0, 0.05);
    const std::size_t oneLoop = RotationsSent() - 1;
    EXPECT_GE(oneLoop, 9u);
    EXPECT_LE(oneLoop, 10u);
    // Left and joined again: a second loop beside the first, also after leaving.
    rooms->room.LeaveRoom();
    // Leaving does not end the first loop, so it keeps sending during this second.
    For(1.0, 0.05);
    rooms->Joined("test1");
    // Taken after the join, so the second loop's immediate send is left out. Two loops at ten each
    // give 20, plus or minus one for where the window falls.
    const std::size_t before = RotationsSent();
    For(5.0, 0.05);
    const std::size_t twoLoops = RotationsSent() - before;
    EXPECT_GE(twoLoops, 19u);
    EXPECT_LE(twoLoops, 21u);

    client->SendPosMessage();
    EXPECT_EQ(std::get<std::string>(rooms->raised.back().content.at("message")), "(1.0, 1.4, -2.0)");
    client->SendChatMessage();
    EXPECT_EQ(std::get<std::string>(rooms->raised.back().content.at("message")), "Woooooooo");
    EXPECT_EQ(std::get<std::string>(rooms->raised.back().content.at("senderName")), TestNetworkManager::kChatSenderLabel);
}

TEST_F(SampleRoomClientTest, LogsWhatItReceives) {
    rooms->playerList = {"#01 'Player1'", "#02 'Other'"};
    devtools::SampleEvent table;
    table.code = 1;
    table.sender = 2;
    table.isTable = true;
    table.tableText = "{(String)message=(String)hi, (Int32)5=(Int32)6}";
    // The second pair has neither key nor value, to show that each missing part is logged as its
    // own "Null" line.
    table.entries = {{"message", "hi"}, {std::nullopt, std::nullopt}};
    EXPECT_EQ(rooms->playerName, "Player1");
    rooms->Deliver(table);
    // The order is fixed: the table's text, each key followed by its value, the event line with
    // code and sender, then the player list.
    EXPECT_EQ(Lines(), (std::vector<std::string>{table.tableText, "message",
                                                 "hi", "Null", "Null", "RECEIVED EVENT1 | 2", "#01 'Player1'",
                                                 "#02 'Other'"}));
    EXPECT_EQ(rooms->playerName, TestNetworkManager::kClientName) << "named on the first event";

    // Lines are compared as a whole list, so what the previous event logged has to go first.
    log.sink().Clear();
    devtools::SampleEvent text;
    text.code = 200;
    text.sender = 7;
    rooms->Deliver(text);
    // An event without a table logs a single "Null" in place of the text and the pairs.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Null", "RECEIVED EVENT200 | 7", "#01 'Player1'", "#02 'Other'"}));

    log.sink().Clear();
    rooms->roomList = {"TEST1 1/4", "SecretRoom 2/2"};
    rooms->roomListUpdated.Raise();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Room list updated", "Rooms : 2", "TEST1 1/4", "SecretRoom 2/2"}));
    log.sink().Clear();
    rooms->otherPlayerLeft.Raise("#02 'Other'");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"#02 'Other'"}));
}

TEST_F(SampleRoomClientTest, ItsHandlersGoWithIt) {
    rooms->Connected();
    rooms->Joined("test1");
    // Destroyed while in a room, with its sending loop running; the frame lets the destruction
    // finish before the handlers are checked.
    engine.Destroy(client->gameObject());
    Frame();
    EXPECT_TRUE(rooms->handlers.empty());
    const std::size_t sent = rooms->raised.size();
    log.sink().Clear();
    rooms->Deliver({});
    rooms->connectedToMaster.Raise();
    rooms->joinedRoom.Raise();
    // A loop still alive would send about four times in these 2 s.
    For(2.0);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(rooms->raised.size(), sent) << "the loops ended with it";
}

TEST_F(SampleRoomClientTest, WithoutARoomLayerItOnlyWarns) {
    auto& lone = engine.CreateObject("lone").AddComponent<TestNetworkManager>();
    (void)lone;
    Frames(2);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "TestNetworkManager:Start: no room layer"));
    // Nothing is expected afterwards: the check is that a click without a room layer does not
    // crash.
    Press(platform::Key::MousePrimary);
}

}  // namespace
