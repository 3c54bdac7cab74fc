/*
 * Adapts the room client to the sample service interface. Calls go down to the client almost
 * unchanged, while its notices and events come back up as engine events that the sample code
 * subscribes to. Received events pass through ToSampleEvent before they reach the handlers, and
 * Service has to be called regularly for the client to deliver its notices to this object.
 */
#include "devtools/RoomLayerSampleService.h"

#include "engine/Debug.h"

namespace devtools {

RoomLayerSampleService::RoomLayerSampleService(std::shared_ptr<collab::RoomClient> client, std::string host, int port)
    : client_(std::move(client)), host_(std::move(host)), port_(port) {
    // The handler captures only this weak pointer and not the service, so an event that arrives
    // after the service is gone finds no target and is dropped.
    std::weak_ptr<engine::Event<const SampleEvent&>> events = events_;
    client_->AddEventHandler([events](std::uint8_t code, const collab::PropertyTable* content, int sender) {
        if (auto e = events.lock()) e->Raise(ToSampleEvent(code, content, sender));
    });
}

SampleEvent RoomLayerSampleService::ToSampleEvent(std::uint8_t code, const collab::PropertyTable* content, int sender) {
    SampleEvent e;
    e.code = code;
    e.sender = sender;
    e.isTable = content != nullptr;
    // An event without a table keeps its code and sender but has no entries or text.
    if (!content) return e;
    e.tableText = platform::ToText(*content);
    for (const auto& [key, value] : *content) {
        const std::string* text = value.text();
        // A value that is not text still gets an entry, with nullopt in place of the text, so a
        // table of three pairs always yields three entries.
        e.entries.emplace_back(key, text ? std::optional<std::string>(*text) : std::nullopt);
    }
    return e;
}

bool RoomLayerSampleService::ConnectToRegion(const std::string& region, const std::string& appVersion) {
    // The region is only logged; the host and port given to the constructor decide where the
    // connection goes.
    if (!region.empty()) engine::Debug::Log("RoomLayerSampleService: region " + region + " is the configured broker");
    collab::ConnectionSettings& s = client_->settings();
    // The settings have to be in place before ConnectUsingSettings, which is given only the
    // version.
    s.selfHosted = true;
    s.serverHost = host_;
    s.serverPort = port_;
    return client_->ConnectUsingSettings(appVersion);
}

bool RoomLayerSampleService::CreateRoom(const std::string& name, const SampleRoomOptions&) {
    return client_->JoinOrCreateRoom(name);
}

// Takes the same path as CreateRoom, so the name alone decides which room is entered.
bool RoomLayerSampleService::JoinRoom(const std::string& name) { return client_->JoinOrCreateRoom(name); }

bool RoomLayerSampleService::JoinRandomRoom() {
    engine::Debug::LogWarning("RoomLayerSampleService: the room layer keeps no room list to pick from");
    return false;
}

std::vector<std::string> RoomLayerSampleService::RoomDescriptions() const {
    if (!client_->inRoom()) return {};
    // At most one line comes back, for the room this client is in.
    return {client_->roomName() + " players: " + std::to_string(client_->playerList().size())};
}

std::vector<std::string> RoomLayerSampleService::PlayerDescriptions() const {
    std::vector<std::string> out;
    for (const collab::RoomPlayer& p : client_->playerList()) out.push_back(platform::ToText(p));
    return out;
}

std::string RoomLayerSampleService::localPlayerName() const { return client_->localPlayer().name; }

void RoomLayerSampleService::SetLocalPlayerName(const std::string& name) { client_->SetLocalPlayerName(name); }

bool RoomLayerSampleService::RaiseEvent(std::uint8_t code, const collab::PropertyTable& content, bool,
                                        ReceiverGroup receivers) {
    const bool sent = client_->RaiseEvent(code, content, 0);
    // The local copy is raised only after a successful send, with this client's own actor number
    // as the sender, so handlers see it in the same form as a received event.
    if (sent && receivers == ReceiverGroup::All) events_->Raise(ToSampleEvent(code, &content, client_->localActorNumber()));
    return sent;
}

engine::EventToken RoomLayerSampleService::AddEventHandler(EventHandler handler) {
    return events_->Subscribe(std::move(handler));
}

void RoomLayerSampleService::RemoveEventHandler(engine::EventToken token) { events_->Unsubscribe(token); }

// Passes this object as the receiver of notices, which is why the overrides below can stay
// private.
void RoomLayerSampleService::Service() { client_->Service(*this); }

void RoomLayerSampleService::OnConnectedToMaster() {
    connectedToMaster.Raise();
    // Raised after connectedToMaster, so listeners waiting for a room list get their signal even
    // though there is no separate list to wait for.
    roomListUpdated.Raise();
}

void RoomLayerSampleService::OnJoinedRoom() { joinedRoom.Raise(); }

void RoomLayerSampleService::OnPhotonPlayerDisconnected(const collab::RoomPlayer& player) {
    otherPlayerLeft.Raise(platform::ToText(player));
}

}  // namespace devtools
