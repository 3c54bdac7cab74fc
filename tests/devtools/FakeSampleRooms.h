/*
 * Stands in for the room service in tests: requests are written down and answered with success,
 * without any network. Nothing proceeds by itself; a test moves the connection on by calling
 * Connected(), Joined() or Deliver(), which play the part of the room layer. The connection state
 * lives in the recording room client that client() hands out, so code under test and test look at
 * the same state.
 */
#pragma once
// A room layer for the sample room client's tests: a recording room client
// for the connection state, and calls recorded as lines of text.
#include <map>
#include <string>
#include <vector>

#include "devtools/SampleRoomService.h"
#include "support/RecordingRoomClient.h"

namespace devtoolstest {

class FakeSampleRooms final : public devtools::SampleRoomService {
public:
    testsupport::RecordingRoomClient room;
    std::vector<std::string> calls;
    struct Raised {
        std::uint8_t code;
        collab::PropertyTable content;
        bool reliable;
        devtools::ReceiverGroup receivers;
    };
    // Events sent by the code under test are kept here and are not looped back to the handlers; a
    // test that wants an echo calls Deliver().
    std::vector<Raised> raised;
    std::vector<std::string> roomList;
    std::vector<std::string> playerList;
    std::string playerName = "Player1";

    collab::RoomClient& client() override { return room; }
    bool ConnectToRegion(const std::string& region, const std::string& version) override {
        // Only goes as far as Connecting, so a test can look at the state in between before it
        // calls Connected().
        calls.push_back("Connect " + region + " " + version);
        room.isConnecting = true;
        room.state = collab::ClientState::Connecting;
        return true;
    }
    bool CreateRoom(const std::string& name, const devtools::SampleRoomOptions& o) override {
        calls.push_back("Create " + name + " open=" + std::to_string(o.isOpen) + " visible=" + std::to_string(o.isVisible) +
                        " max=" + std::to_string(o.maxPlayers));
        return true;
    }
    bool JoinRoom(const std::string& name) override {
        calls.push_back("Join " + name);
        return true;
    }
    bool JoinRandomRoom() override {
        calls.push_back("JoinRandom");
        return true;
    }
    std::vector<std::string> RoomDescriptions() const override { return roomList; }
    std::vector<std::string> PlayerDescriptions() const override { return playerList; }
    std::string localPlayerName() const override { return playerName; }
    void SetLocalPlayerName(const std::string& name) override { playerName = name; }
    bool RaiseEvent(std::uint8_t code, const collab::PropertyTable& content, bool reliable,
                    devtools::ReceiverGroup receivers) override {
        raised.push_back({code, content, reliable, receivers});
        return true;
    }
    engine::EventToken AddEventHandler(EventHandler handler) override {
        // The counter is raised before use, so tokens start at 1 and 0 is not given to a handler.
        handlers[++next] = std::move(handler);
        return next;
    }
    void RemoveEventHandler(engine::EventToken token) override { handlers.erase(token); }

    // The layer's side.
    void Connected() {
        // The state is complete before the event is raised, so a listener that asks the client
        // finds it connected.
        room.isConnecting = false;
        room.isConnected = true;
        room.state = collab::ClientState::ConnectedToMaster;
        connectedToMaster.Raise();
    }
    void Joined(const std::string& name) {
        room.PutInRoom(name);
        joinedRoom.Raise();
    }
    void Deliver(const devtools::SampleEvent& event) {
        // Works on a copy because a handler may add or remove handlers while it runs, which could
        // invalidate the loop. A handler removed during delivery therefore still gets this event,
        // and one added gets the next. The map's order calls them by ascending token.
        auto copy = handlers;
        for (auto& [token, handler] : copy) handler(event);
    }

    std::map<engine::EventToken, EventHandler> handlers;
    engine::EventToken next = 0;
};

}  // namespace devtoolstest
