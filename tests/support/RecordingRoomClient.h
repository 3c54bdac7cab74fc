/*
 * Implements collab::RoomClient without any network, with the test playing the server. Requests
 * are noted and change local state only in part: connecting stops at Connecting and joining
 * changes nothing, until the test calls PutInRoom or sets the fields. Traffic towards the code
 * under test goes through Service for notices and Deliver for events. Setting the name or a
 * receiving group leaves no line in `calls`, so look at their own fields for those.
 */
#pragma once
// A room client for tests: it records every call as a line of text and lets
// the test set the connection flags, the room and its properties.
#include <functional>
#include <string>
#include <vector>

#include "collab/RoomClient.h"

namespace testsupport {

class RecordingRoomClient final : public collab::RoomClient {
public:
    std::vector<std::string> calls;
    collab::ConnectionSettings connection;
    // These flags and `state` are independent fields, and nothing derives one from another. A test
    // that sets them by hand must keep them consistent.
    bool isConnected = false;
    bool isConnecting = false;
    bool isInRoom = false;
    collab::ClientState state = collab::ClientState::Disconnected;
    std::string room;
    // What roomProperties() returns. SetRoomProperties does not change it, so a test that wants a
    // write to become visible must update it here.
    collab::PropertyTable roomTable;
    int actor = 1;
    // Each write as it was passed, while `playerTable` holds the merged result.
    std::vector<collab::PropertyTable> playerWrites;
    std::vector<collab::PropertyTable> roomWrites;
    struct Raised {
        std::uint8_t code;
        collab::PropertyTable content;
        std::uint8_t group;
    };
    std::vector<Raised> events;
    std::string playerName;
    collab::PropertyTable playerTable;
    // The other players only; playerList() puts the local one in front while in a room.
    std::vector<collab::RoomPlayer> players;
    std::vector<int> groupsEnabled;
    // Notices a test hands to the client's next Service, in order.
    std::vector<std::function<void(collab::RoomNotices&)>> scripted;

    // Connected and in `name`, as after a successful join.
    void PutInRoom(const std::string& name) {
        isConnected = true;
        isConnecting = false;
        isInRoom = true;
        room = name;
        state = collab::ClientState::Joined;
    }

    collab::ConnectionSettings& settings() override { return connection; }
    bool ConnectUsingSettings(const std::string& gameVersion) override {
        // With host "h", port 1883, version "1.0" and appId "a" the line reads "Connect h:1883 1.0
        // app=a".
        calls.push_back("Connect " + connection.serverHost + ":" + std::to_string(connection.serverPort) + " " +
                        gameVersion + " app=" + connection.appId);
        isConnecting = true;
        state = collab::ClientState::Connecting;
        return true;
    }
    // Resets the connection and the room name but keeps the property tables, the player name and
    // `players`. No notice is sent; a test that needs one adds it to `scripted`.
    void Disconnect() override {
        calls.push_back("Disconnect");
        isConnected = isConnecting = isInRoom = false;
        room.clear();
        state = collab::ClientState::Disconnected;
    }
    bool connected() const override { return isConnected; }
    bool connecting() const override { return isConnecting; }
    bool inRoom() const override { return isInRoom; }
    collab::ClientState connectionState() const override { return state; }
    // Reports that the request was accepted, not that the room was entered: `isInRoom` stays as it
    // was until PutInRoom.
    bool JoinOrCreateRoom(const std::string& name) override {
        calls.push_back("Join " + name);
        return true;
    }
    bool LeaveRoom() override {
        calls.push_back("Leave");
        // The connection flags and `state` are left alone, so after PutInRoom `state` still says
        // Joined. Set it to ConnectedToMaster to have the next Service report the return to the
        // master server.
        isInRoom = false;
        room.clear();
        return true;
    }
    std::string roomName() const override { return room; }
    collab::PropertyTable roomProperties() const override { return roomTable; }
    int localActorNumber() const override { return actor; }
    void SetLocalPlayerProperties(const collab::PropertyTable& properties, bool) override {
        calls.push_back("PlayerProps");
        playerWrites.push_back(properties);
        playerTable.Merge(properties);
    }
    void SetLocalPlayerName(const std::string& name) override { playerName = name; }
    collab::RoomPlayer localPlayer() const override { return collab::RoomPlayer{actor, playerName, playerTable, true}; }
    std::vector<collab::RoomPlayer> playerList() const override {
        auto list = players;
        if (isInRoom) list.insert(list.begin(), localPlayer());
        return list;
    }
    // Records the group whatever the second argument is.
    void SetReceivingGroup(std::uint8_t group, bool) override { groupsEnabled.push_back(group); }
    // Reports the move to the master server as the room layer's notice.
    void Service(collab::RoomNotices& receiver) override {
        // Reports entering the state, not being in it: ConnectedToMaster seen in two Services
        // running gives one notice, and a second comes only after a Service saw another state
        // between them. `lastServiced` is set before the callback, so a nested Service does not
        // repeat the notice.
        if (state == collab::ClientState::ConnectedToMaster && lastServiced != state) {
            lastServiced = state;
            receiver.OnConnectedToMaster();
        }
        lastServiced = state;
        // Taken out before running, so a notice that adds to `scripted` queues for the next
        // Service and does not disturb this loop. The clear is needed because a moved-from vector
        // has no guaranteed content.
        auto batch = std::move(scripted);
        scripted.clear();
        for (auto& notice : batch) notice(receiver);
    }
    // Plays an event arriving from `sender`. It adds nothing to `events`, which holds what the
    // code under test raised.
    void Deliver(std::uint8_t code, const collab::PropertyTable* content, int sender) {
        DispatchEvent(code, content, sender);
    }
    collab::ClientState lastServiced = collab::ClientState::Disconnected;
    void SetRoomProperties(const collab::PropertyTable& properties, bool) override {
        calls.push_back("RoomProps");
        roomWrites.push_back(properties);
    }
    bool RaiseEvent(std::uint8_t code, const collab::PropertyTable& content, std::uint8_t group) override {
        // to_string turns the small integers into digits, as in "Event 3 group 0"; appended
        // directly they would become raw characters.
        calls.push_back("Event " + std::to_string(code) + " group " + std::to_string(group));
        events.push_back({code, content, group});
        return true;
    }
};

}  // namespace testsupport
