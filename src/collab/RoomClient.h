#pragma once
// The collaboration client's names for the room layer of the platform.
#include "platform/RoomClient.h"

namespace collab {

using PropertyValue = platform::RoomValue;
using PropertyTable = platform::RoomTable;
using ClientState = platform::ClientState;
using ConnectionSettings = platform::ConnectionSettings;
using RoomClient = platform::RoomClient;
using RoomPlayer = platform::RoomPlayer;
using RoomNotices = platform::RoomNotices;
using DisconnectCause = platform::DisconnectCause;
using platform::ToString;

}  // namespace collab
