/*
 * Turns a connection state into fixed text; the strings are literals, so callers never free them.
 */
#include "collab/RoomClient.h"

namespace collab {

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
    // Reached only by a value outside the cases above, such as a cast integer.
    return "Unknown";
}

}  // namespace collab
