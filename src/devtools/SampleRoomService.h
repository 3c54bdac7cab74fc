#pragma once
// What the sample room client needs of the realtime room layer beyond the
// collaboration client's RoomClient: connecting to a service region, rooms
// created with options, joined by name or at random, the room and player
// lists as text, the local player's name, events raised to a receiver group
// with a reliability flag, the event handlers, and the notices.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "collab/RoomClient.h"
#include "engine/Event.h"

namespace devtools {

struct SampleRoomOptions {
    bool isOpen = true;
    bool isVisible = true;
    int maxPlayers = 0;
};

enum class ReceiverGroup { Others, All, MasterClient };

// One received event as the layer hands it on: the payload's entries, each
// key and value as text when it is text (empty otherwise), in the table's
// order, with the layer's full text form of the table.
struct SampleEvent {
    std::uint8_t code = 0;
    int sender = 0;
    bool isTable = false;
    std::string tableText;
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> entries;
};

class SampleRoomService {
public:
    using EventHandler = std::function<void(const SampleEvent&)>;

    virtual ~SampleRoomService() = default;

    virtual collab::RoomClient& client() = 0;
    virtual bool ConnectToRegion(const std::string& region, const std::string& appVersion) = 0;
    virtual bool CreateRoom(const std::string& name, const SampleRoomOptions& options) = 0;
    virtual bool JoinRoom(const std::string& name) = 0;
    virtual bool JoinRandomRoom() = 0;
    // Full descriptions, one per room or player.
    virtual std::vector<std::string> RoomDescriptions() const = 0;
    virtual std::vector<std::string> PlayerDescriptions() const = 0;
    virtual std::string localPlayerName() const = 0;
    virtual void SetLocalPlayerName(const std::string& name) = 0;
    virtual bool RaiseEvent(std::uint8_t code, const collab::PropertyTable& content, bool reliable,
                            ReceiverGroup receivers) = 0;

    virtual engine::EventToken AddEventHandler(EventHandler handler) = 0;
    virtual void RemoveEventHandler(engine::EventToken token) = 0;
    // Hands on what the layer received since the last call; main thread, once a frame.
    virtual void Service() {}

    engine::Event<> connectedToMaster;
    engine::Event<> joinedRoom;
    engine::Event<> roomListUpdated;
    // The full description of the player who left.
    engine::Event<std::string> otherPlayerLeft;
};

}  // namespace devtools
