/*
 * Drives a room service from the component's frame callbacks: Update pumps it, OnGUI and mouse
 * clicks ask it for rooms, and its events come back to the On... methods. Joining a room starts
 * the loop that sends the tracked rotation, and the send methods meet in Send, which builds the
 * table and raises the event. Since rooms may be null, the entry points check it first, and code
 * that calls into the service checks destroying() before it goes on with the component.
 */
#include "devtools/TestNetworkManager.h"

#include "devtools/DevInput.h"
#include "devtools/DevText.h"
#include "engine/Debug.h"
#include "engine/Engine.h"

namespace devtools {

namespace {

constexpr std::uint8_t kEventCode = 1;
constexpr double kSendPeriod = 0.5;

// A missing key or value is logged as the word "Null", so it still takes up its own line.
std::string OrNull(const std::optional<std::string>& text) { return text ? *text : "Null"; }

}  // namespace

void TestNetworkManager::Start() {
    DevGuiLayer::Of(engine());
    if (!rooms) {
        engine::Debug::LogWarning("TestNetworkManager:Start: no room layer");
        return;
    }
    rooms->ConnectToRegion(region, "1.0");
    // If connecting led to destruction, OnDestroy may already have run, and a handler added now
    // would not be removed by it.
    if (destroying()) return;
    // This handler is not tied to lifetime() as the subscriptions below are, so its token is kept
    // for OnDestroy to remove it by hand.
    handler_ = rooms->AddEventHandler([this](const SampleEvent& e) { OnEventHandler(e); });
    rooms->connectedToMaster.Subscribe(lifetime(), [this] { OnConnected(); });
    rooms->roomListUpdated.Subscribe(lifetime(), [this] { OnRoomListUpdated(); });
    rooms->joinedRoom.Subscribe(lifetime(), [this] { OnJoinedRoom(); });
    rooms->otherPlayerLeft.Subscribe(lifetime(), [](std::string player) { engine::Debug::Log(player); });
}

void TestNetworkManager::OnDestroy() {
    if (rooms && handler_) rooms->RemoveEventHandler(*handler_);
    handler_.reset();
}

void TestNetworkManager::Update() {
    if (rooms) rooms->Service();
    // Service can run event handlers, and these may destroy the component, so this is checked
    // before the click is looked at.
    if (destroying()) return;
    if (rooms && PrimaryMousePressed() && !rooms->client().inRoom()) rooms->JoinRandomRoom();
}

void TestNetworkManager::OnGUI(DevGui& gui) {
    if (!rooms) return;
    collab::RoomClient& client = rooms->client();
    gui.Label(collab::ToString(client.connectionState()));
    // The state label is drawn in every connection state, but the buttons appear only while
    // connected and outside a room.
    if (!client.connected() || client.inRoom()) return;
    if (gui.Button({100, 100, 250, 100}, "Create Room")) rooms->CreateRoom("TEST1", {true, true, 4});
    if (destroying()) return;
    if (gui.Button({100, 200, 250, 100}, "Join private Room")) rooms->JoinRoom("SecretRoom");
    if (destroying()) return;
    if (gui.Button({100, 300, 250, 100}, "Join Random Room")) rooms->JoinRandomRoom();
}

void TestNetworkManager::OnConnected() {
    engine::Debug::Log("ON_CONNECT");
    engine::Debug::Log("1.66");
}

void TestNetworkManager::OnRoomListUpdated() {
    engine::Debug::Log("Room list updated");
    const std::vector<std::string> list = rooms->RoomDescriptions();
    engine::Debug::Log("Rooms : " + std::to_string(list.size()));
    for (const std::string& room : list) engine::Debug::Log(room);
}

void TestNetworkManager::OnJoinedRoom() {
    engine::Debug::Log("OnJoinRoom");
    StartCoroutine(positionUpdateLoop());
}

// Sends before it waits, so messages go out at 0, 0.5 and 1.0 s after joining, and so on. The loop
// has no exit of its own.
engine::Routine TestNetworkManager::positionUpdateLoop() {
    for (;;) {
        SendRotMessage();
        co_await engine::WaitForSeconds(kSendPeriod);
    }
}

void TestNetworkManager::Send(const std::string& message, const char* sender) {
    if (!rooms) return;
    collab::PropertyTable content;
    content["message"] = message;
    // Converted from a character pointer so that both entries of the table are strings.
    content["senderName"] = std::string(sender);
    rooms->RaiseEvent(kEventCode, content, false, ReceiverGroup::MasterClient);
}

void TestNetworkManager::SendRotMessage() {
    auto* tracked = trackedObject.get();
    // With no tracked object nothing is sent, but the loop keeps running and sends again once the
    // handle resolves.
    if (!tracked) return;
    Send(VectorText(tracked->transform().eulerAngles()), kSenderLabel);
}

void TestNetworkManager::SendPosMessage() {
    auto* tracked = trackedObject.get();
    if (!tracked) return;
    Send(VectorText(tracked->transform().position()), kSenderLabel);
}

void TestNetworkManager::SendChatMessage() { Send("Woooooooo", kChatSenderLabel); }

// Logs a table first as a whole and then key and value on separate lines; content that is not a
// table gives a single "Null". The closing line joins code and sender, so code 1 from sender 3
// reads "RECEIVED EVENT1 | 3".
void TestNetworkManager::OnEventHandler(const SampleEvent& event) {
    if (event.isTable) {
        engine::Debug::Log(event.tableText);
        for (const auto& [key, value] : event.entries) {
            engine::Debug::Log(OrNull(key));
            engine::Debug::Log(OrNull(value));
        }
    } else {
        engine::Debug::Log("Null");
    }
    engine::Debug::Log("RECEIVED EVENT" + std::to_string(event.code) + " | " + std::to_string(event.sender));
    if (!rooms) return;
    // The name is set before the players are listed, so the request to rename precedes the
    // descriptions logged below.
    rooms->SetLocalPlayerName(kClientName);
    for (const std::string& player : rooms->PlayerDescriptions()) engine::Debug::Log(player);
}

}  // namespace devtools
