#pragma once
// An in-process room service for tests, with the semantics of the MQTT room
// layer: each client's notices and events wait in its own inbox until its
// owner calls Service, joins complete on the next Service, actor numbers
// count up per room instance, and an emptied room starts a new instance with
// an empty table.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/RoomClient.h"

namespace platform {

class HubRoomClient;

class RoomHub : public std::enable_shared_from_this<RoomHub> {
public:
    // While false, connection attempts fail with ExceptionOnConnect.
    bool reachable = true;
    // Refuses connections whose app id differs, when not empty.
    std::string requiredAppId;

    std::shared_ptr<HubRoomClient> MakeClient();
    // Room names known to the hub (rooms with players).
    std::vector<std::string> Rooms() const;
    // Drops every connection as a lost network would.
    void DropAll();

private:
    friend class HubRoomClient;
    struct Member {
        HubRoomClient* client;
        RoomPlayer player;
        std::set<int> groups;
    };
    struct Room {
        int instance = 0;
        int lastActor = 0;
        RoomTable properties;
        std::map<int, Member> members;
    };
    std::map<std::string, Room> rooms_;
    std::vector<HubRoomClient*> clients_;
    int instances_ = 0;
};

class HubRoomClient final : public RoomClient {
public:
    explicit HubRoomClient(std::shared_ptr<RoomHub> hub);
    ~HubRoomClient() override;

    ConnectionSettings& settings() override { return settings_; }
    bool ConnectUsingSettings(const std::string& gameVersion) override;
    void Disconnect() override;
    bool connected() const override;
    bool connecting() const override { return state_ == ClientState::Connecting; }
    bool inRoom() const override { return state_ == ClientState::Joined; }
    ClientState connectionState() const override { return state_; }
    bool JoinOrCreateRoom(const std::string& roomName) override;
    bool LeaveRoom() override;
    std::string roomName() const override { return inRoom() ? room_ : std::string(); }
    RoomTable roomProperties() const override { return inRoom() ? properties_ : RoomTable{}; }
    int localActorNumber() const override { return actor_; }
    void SetLocalPlayerName(const std::string& name) override { name_ = name; }
    RoomPlayer localPlayer() const override;
    std::vector<RoomPlayer> playerList() const override;
    void SetLocalPlayerProperties(const RoomTable& properties, bool forward) override;
    void SetRoomProperties(const RoomTable& properties, bool forward) override;
    bool RaiseEvent(std::uint8_t code, const RoomTable& content, std::uint8_t interestGroup) override;
    void SetReceivingGroup(std::uint8_t group, bool enabled) override;
    void Service(RoomNotices& receiver) override;

    // A lost connection: the room sees the player leave.
    void Drop();
    int roomInstance() const { return instance_; }

private:
    friend class RoomHub;
    using Item = std::function<void(RoomNotices&)>;
    void Post(Item item) { inbox_.push_back(std::move(item)); }
    RoomHub::Room* CurrentRoom();
    void RemoveFromRoom();
    void LoseConnection(DisconnectCause cause);

    std::shared_ptr<RoomHub> hub_;
    ConnectionSettings settings_;
    ClientState state_ = ClientState::Disconnected;
    std::string version_;
    std::string room_;
    int instance_ = 0;
    int actor_ = -1;
    std::string name_;
    RoomTable playerProps_;
    RoomTable properties_;
    std::map<int, RoomPlayer> players_;
    std::set<int> groups_ = {0};
    std::vector<Item> inbox_;
};

}  // namespace platform
