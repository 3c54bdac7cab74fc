#pragma once
// What the collaboration client uses of the room-based realtime networking
// client: the connection settings and connect call, the connection flags and
// state, joining, leaving and disconnecting, the room's name and property
// table, player and room property writes, and raising events to an interest
// group. The transport behind it comes with the room layer; tests use a
// double that records every call.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace collab {

// Property and event tables keep the kind of each value.
using PropertyValue = std::variant<std::string, bool, std::int32_t, float, double>;
using PropertyTable = std::map<std::string, PropertyValue>;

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

struct ConnectionSettings {
    std::string appId;
    std::string serverHost;
    int serverPort = 0;
    bool selfHosted = false;
    bool udp = false;
};

class RoomClient {
public:
    virtual ~RoomClient() = default;

    virtual ConnectionSettings& settings() = 0;
    virtual bool ConnectUsingSettings(const std::string& gameVersion) = 0;
    virtual void Disconnect() = 0;

    virtual bool connected() const = 0;
    virtual bool connecting() const = 0;
    virtual bool inRoom() const = 0;
    virtual ClientState connectionState() const = 0;

    virtual bool JoinOrCreateRoom(const std::string& roomName) = 0;
    virtual bool LeaveRoom() = 0;
    // Empty outside a room.
    virtual std::string roomName() const = 0;
    virtual PropertyTable roomProperties() const = 0;

    virtual int localActorNumber() const = 0;
    // Merged into the existing tables.
    virtual void SetLocalPlayerProperties(const PropertyTable& properties, bool forward) = 0;
    virtual void SetRoomProperties(const PropertyTable& properties, bool forward) = 0;
    virtual bool RaiseEvent(std::uint8_t code, const PropertyTable& content, std::uint8_t interestGroup) = 0;
};

}  // namespace collab
