#pragma once
// The room-based realtime networking client: a connection to the room
// service, join-or-create by name, player and room property tables with one
// change notice per set call, events with a one-byte code and a table payload
// to interest groups, and the player list with actor numbers. Notices and
// events are kept until the owner drains them on the main loop (Service), so
// a network thread never reaches scene objects.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/RoomValue.h"

namespace platform {

enum class ClientState {
    Disconnected,
    Connecting,
    ConnectedToMaster,
    Joining,
    Joined,
    Leaving,
    Disconnecting,
};

const char* ToString(ClientState state);

// Why a connection failed or ended.
enum class DisconnectCause {
    None,
    ExceptionOnConnect,      // the service could not be reached
    InvalidAuthentication,   // refused: bad credentials or not authorised
    ProtocolVersion,         // refused: the service does not speak this protocol
    MaxCcuReached,           // refused: the service is full
    ServerTimeout,           // the keepalive went unanswered
    DisconnectByServer,      // the service closed the connection
    Exception,               // the connection broke
};

const char* ToString(DisconnectCause cause);

struct ConnectionSettings {
    std::string appId;
    std::string serverHost;
    int serverPort = 0;
    bool selfHosted = false;
    bool udp = false;
    // Broker credentials; empty for none.
    std::string userName;
    std::string password;
    // Least seconds between two connection attempts, so a caller that asks
    // every frame cannot flood the service.
    double minConnectInterval = 1.0;
    int keepAliveSeconds = 10;
};

struct RoomPlayer {
    int actorNumber = 0;
    std::string name;
    RoomTable properties;
    bool isLocal = false;
};

std::string ToText(const RoomPlayer& player);

// Receives the client's named notices, in order, on the main loop.
class RoomNotices {
public:
    virtual ~RoomNotices() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnJoinedRoom() {}
    virtual void OnPhotonJoinRoomFailed(const std::string& /*codeAndMsg*/) {}
    virtual void OnPhotonPlayerConnected(const RoomPlayer& /*player*/) {}
    virtual void OnPhotonPlayerDisconnected(const RoomPlayer& /*player*/) {}
    virtual void OnPhotonCustomRoomPropertiesChanged(const RoomTable& /*changed*/) {}
    virtual void OnDisconnectedFromPhoton() {}
    virtual void OnConnectionFail(DisconnectCause /*cause*/) {}
    virtual void OnFailedToConnectToPhoton(DisconnectCause /*cause*/) {}
    virtual void OnPhotonMaxCccuReached() {}
};

// (code, content, senderId); content is null when the payload is not a table.
using RoomEventHandler = std::function<void(std::uint8_t, const RoomTable*, int)>;

class RoomClient {
public:
    virtual ~RoomClient() = default;

    virtual ConnectionSettings& settings() = 0;
    virtual bool ConnectUsingSettings(const std::string& gameVersion) = 0;
    virtual void Disconnect() = 0;

    // Connected to the service, in a room or not.
    virtual bool connected() const = 0;
    // From the connect call until the attempt ends.
    virtual bool connecting() const = 0;
    virtual bool inRoom() const = 0;
    virtual ClientState connectionState() const = 0;

    // Refused (false) unless connected, not in a room and not joining.
    virtual bool JoinOrCreateRoom(const std::string& roomName) = 0;
    virtual bool LeaveRoom() = 0;
    // Empty outside a room.
    virtual std::string roomName() const = 0;
    virtual RoomTable roomProperties() const = 0;

    virtual int localActorNumber() const = 0;
    virtual void SetLocalPlayerName(const std::string& name) = 0;
    virtual RoomPlayer localPlayer() const = 0;
    // In the room, in order of actor number; the local player included.
    virtual std::vector<RoomPlayer> playerList() const = 0;
    std::vector<RoomPlayer> otherPlayers() const;

    // Merged into the existing tables; keys are never removed. `forward`
    // (web hooks) is accepted and has no effect.
    virtual void SetLocalPlayerProperties(const RoomTable& properties, bool forward) = 0;
    virtual void SetRoomProperties(const RoomTable& properties, bool forward) = 0;
    // Unreliable, to the others in the room that receive `interestGroup`.
    virtual bool RaiseEvent(std::uint8_t code, const RoomTable& content, std::uint8_t interestGroup) = 0;
    // Group 0 is always received.
    virtual void SetReceivingGroup(std::uint8_t group, bool enabled) = 0;

    // The process-wide list of event handlers.
    void AddEventHandler(RoomEventHandler handler) { eventHandlers_.push_back(std::move(handler)); }
    void ClearEventHandlers() { eventHandlers_.clear(); }
    bool HasEventHandlers() const { return !eventHandlers_.empty(); }

    // Hands what arrived since the last call to `receiver` and the event
    // handlers, in order. Main thread, once a frame.
    virtual void Service(RoomNotices& receiver) = 0;

protected:
    void DispatchEvent(std::uint8_t code, const RoomTable* content, int sender);

private:
    std::vector<RoomEventHandler> eventHandlers_;
};

}  // namespace platform
