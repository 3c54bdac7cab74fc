#pragma once
// The session's host for demos and tests: joins a room as a player whose
// "mode" is "ziview_mode_host", sets room properties and sends events from
// lines of a small command language, and reports what the room says.
//
//   join ROOM                      join or create the room
//   set KEY=VALUE ...              one room property set call
//   player KEY=VALUE ...           the host's player properties
//   event CODE [group=G] KEY=VALUE ...   an event (group 0 unless given)
//   wait SECONDS                   service the room for a while
//   leave | quit
// VALUE: "text" or bare text, true/false, 1.5 (double), 0.5f (float),
// 7i (integer), {KEY=VALUE ...} (a table). '#' starts a comment line.
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/RoomClient.h"

namespace roomhost {

// Parses "k=v k2={a=1}" into a table; empty and an error text on failure.
std::optional<platform::RoomTable> ParseAssignments(const std::vector<std::string>& words, std::string& error);
std::vector<std::string> SplitWords(const std::string& line);

class HostConsole : public platform::RoomNotices {
public:
    using Output = std::function<void(const std::string&)>;
    HostConsole(std::shared_ptr<platform::RoomClient> client, Output out);

    // Connects; false when the connect call was refused.
    bool Connect(const std::string& version = "0.1.21");
    // One line of the language; false on a bad line or when the room is gone.
    bool Run(const std::string& line);
    // Hands the client's notices to the output.
    void Service();
    // Services for `seconds` (wall time: a tool, not a test).
    void Wait(double seconds);
    // Runs the lines read from `fd` as they arrive, servicing the room while
    // it waits for the next, so arrivals are reported as they happen. Ends at
    // the end of the input (a last line without its newline still runs), on
    // "quit", or once *stop is set; false when a line failed.
    bool RunInput(int fd, const volatile std::sig_atomic_t* stop = nullptr);

    platform::RoomClient& client() { return *client_; }
    bool quit() const { return quit_; }

    void OnConnectedToMaster() override;
    void OnJoinedRoom() override;
    void OnPhotonJoinRoomFailed(const std::string& why) override;
    void OnPhotonPlayerConnected(const platform::RoomPlayer& player) override;
    void OnPhotonPlayerDisconnected(const platform::RoomPlayer& player) override;
    void OnPhotonCustomRoomPropertiesChanged(const platform::RoomTable& table) override;
    void OnDisconnectedFromPhoton() override;
    void OnConnectionFail(platform::DisconnectCause cause) override;
    void OnFailedToConnectToPhoton(platform::DisconnectCause cause) override;

private:
    std::shared_ptr<platform::RoomClient> client_;
    Output out_;
    std::string pendingRoom_;
    bool quit_ = false;
};

}  // namespace roomhost
