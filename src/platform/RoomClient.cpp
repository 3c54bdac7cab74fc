/*
 * Holds what room clients share whatever their connection: texts for states, causes and players,
 * the list of the others in the room, and the passing of an event to its handlers.
 */
#include "platform/RoomClient.h"

namespace platform {

const char* ToString(ClientState state) {
    switch (state) {
        case ClientState::Disconnected: return "Disconnected";
        case ClientState::Connecting: return "Connecting";
        case ClientState::ConnectedToMaster: return "ConnectedToMaster";
        case ClientState::Joining: return "Joining";
        case ClientState::Joined: return "Joined";
        case ClientState::Leaving: return "Leaving";
        case ClientState::Disconnecting: return "Disconnecting";
    }
    // Reached only by a value outside the enumeration, as each enumerator returns above.
    return "Unknown";
}

const char* ToString(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::None: return "None";
        case DisconnectCause::ExceptionOnConnect: return "ExceptionOnConnect";
        case DisconnectCause::InvalidAuthentication: return "InvalidAuthentication";
        case DisconnectCause::ProtocolVersion: return "ProtocolVersion";
        case DisconnectCause::MaxCcuReached: return "MaxCcuReached";
        case DisconnectCause::ServerTimeout: return "ServerTimeout";
        case DisconnectCause::DisconnectByServer: return "DisconnectByServer";
        case DisconnectCause::Exception: return "Exception";
    }
    return "Unknown";
}

// Local actor 3 named Ann gives "#3 'Ann'(local) " followed by the text of the properties.
std::string ToText(const RoomPlayer& player) {
    std::string text = "#";
    text += std::to_string(player.actorNumber);
    text += " '" + player.name + "'";
    if (player.isLocal) text += "(local)";
    text += " ";
    text += ToText(player.properties);
    return text;
}

// Filters playerList, so the order is the same and the result is empty whenever that list is.
std::vector<RoomPlayer> RoomClient::otherPlayers() const {
    std::vector<RoomPlayer> others;
    for (auto& p : playerList())
        if (!p.isLocal) others.push_back(p);
    return others;
}

void RoomClient::DispatchEvent(std::uint8_t code, const RoomTable* content, int sender) {
    // A handler may empty the list: walk a copy.
    const auto handlers = eventHandlers_;
    // A handler added during the walk first runs for the next event, and clearing the list does
    // not cut this one short.
    for (const auto& handler : handlers) handler(code, content, sender);
}

}  // namespace platform
