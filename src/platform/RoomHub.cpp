/*
 * Plays the room service inside the process: the hub owns the rooms, and its clients change them
 * directly. What a client has to be told is posted to its inbox and takes effect in its own
 * Service call. Connecting, joining and leaving also finish there, each posted step first checking
 * that the state is still the one it was posted for. Hub and rooms point to clients by raw
 * pointer, so a client takes itself out of both when destroyed.
 */
#include "platform/RoomHub.h"

#include <algorithm>

namespace platform {

// The client shares ownership of the hub, so the hub itself must already be held by a shared_ptr.
std::shared_ptr<HubRoomClient> RoomHub::MakeClient() { return std::make_shared<HubRoomClient>(shared_from_this()); }

std::vector<std::string> RoomHub::Rooms() const {
    std::vector<std::string> names;
    for (const auto& [name, room] : rooms_) names.push_back(name);
    return names;
}

// Drop only queues notices, so receivers hear of the loss at their next Service.
void RoomHub::DropAll() {
    const auto clients = clients_;
    for (HubRoomClient* c : clients) c->Drop();
}

// The body has to use hub_, because the parameter is empty after the move.
HubRoomClient::HubRoomClient(std::shared_ptr<RoomHub> hub) : hub_(std::move(hub)) { hub_->clients_.push_back(this); }

HubRoomClient::~HubRoomClient() {
    RemoveFromRoom();
    auto& list = hub_->clients_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool HubRoomClient::connected() const {
    return state_ == ClientState::ConnectedToMaster || state_ == ClientState::Joining ||
           state_ == ClientState::Joined || state_ == ClientState::Leaving;
}

bool HubRoomClient::ConnectUsingSettings(const std::string& gameVersion) {
    if (state_ != ClientState::Disconnected) return false;
    state_ = ClientState::Connecting;
    version_ = gameVersion;
    inbox_.clear();
    Post([this](RoomNotices& r) {
        // A notice handled earlier in the same batch may have called Disconnect. Clearing inbox_
        // cannot recall this step, since Service has already moved the batch out, so the state
        // decides.
        if (state_ != ClientState::Connecting) return;
        if (!hub_->reachable) {
            state_ = ClientState::Disconnected;
            r.OnFailedToConnectToPhoton(DisconnectCause::ExceptionOnConnect);
            r.OnDisconnectedFromPhoton();
            return;
        }
        if (!hub_->requiredAppId.empty() && settings_.appId != hub_->requiredAppId) {
            state_ = ClientState::Disconnected;
            r.OnFailedToConnectToPhoton(DisconnectCause::InvalidAuthentication);
            r.OnDisconnectedFromPhoton();
            return;
        }
        state_ = ClientState::ConnectedToMaster;
        r.OnConnectedToMaster();
    });
    return true;
}

void HubRoomClient::Disconnect() {
    if (state_ == ClientState::Disconnected) return;
    RemoveFromRoom();
    state_ = ClientState::Disconnected;
    // Cleared before the post, or the disconnect notice would be lost with the rest.
    inbox_.clear();
    Post([](RoomNotices& r) { r.OnDisconnectedFromPhoton(); });
}

void HubRoomClient::Drop() { LoseConnection(DisconnectCause::Exception); }

void HubRoomClient::LoseConnection(DisconnectCause cause) {
    if (state_ == ClientState::Disconnected) return;
    RemoveFromRoom();
    state_ = ClientState::Disconnected;
    inbox_.clear();
    Post([cause](RoomNotices& r) {
        r.OnConnectionFail(cause);
        r.OnDisconnectedFromPhoton();
    });
}

// The name alone is not enough: if a room empties and is made again under the same name, its
// instance number differs, and a client holding the old number gets null.
RoomHub::Room* HubRoomClient::CurrentRoom() {
    if (room_.empty()) return nullptr;
    auto it = hub_->rooms_.find(room_);
    if (it == hub_->rooms_.end() || it->second.instance != instance_) return nullptr;
    return &it->second;
}

void HubRoomClient::RemoveFromRoom() {
    RoomHub::Room* room = CurrentRoom();
    // Erased before the loop, so the leaver gets no notice about itself.
    if (room && room->members.erase(actor_) > 0) {
        const RoomPlayer leaving{actor_, name_, playerProps_, false};
        for (auto& [n, m] : room->members) {
            HubRoomClient* other = m.client;
            other->Post([other, leaving](RoomNotices& r) {
                auto it = other->players_.find(leaving.actorNumber);
                // The receiver's own record is preferred because it holds the property changes
                // already delivered to it. It is copied before the erase, which would invalidate
                // it.
                const RoomPlayer last = it != other->players_.end() ? it->second : leaving;
                if (it != other->players_.end()) other->players_.erase(it);
                r.OnPhotonPlayerDisconnected(last);
            });
        }
        // Needs room_, so it comes before the clearing below. The next join under this name starts
        // a new Room.
        if (room->members.empty()) hub_->rooms_.erase(room_);
    }
    room_.clear();
    players_.clear();
    properties_.clear();
    actor_ = -1;
}

bool HubRoomClient::JoinOrCreateRoom(const std::string& roomName) {
    if (state_ != ClientState::ConnectedToMaster || roomName.empty()) return false;
    state_ = ClientState::Joining;
    Post([this, roomName](RoomNotices& r) {
        if (state_ != ClientState::Joining) return;
        RoomHub::Room& room = hub_->rooms_[roomName];
        // A room without members was created by the line above, so it gets a fresh instance
        // number.
        if (room.members.empty()) room.instance = ++hub_->instances_;
        room_ = roomName;
        instance_ = room.instance;
        // Numbers are not reused within a room: after actors 1 and 2, the next is 3 even if 2 has
        // left.
        actor_ = ++room.lastActor;
        RoomPlayer self{actor_, name_, playerProps_, false};
        // Runs before this client becomes a member, so it gets no connect notice for itself.
        for (auto& [n, m] : room.members) {
            players_[n] = m.player;
            HubRoomClient* other = m.client;
            other->Post([other, self](RoomNotices& rr) {
                other->players_[self.actorNumber] = self;
                rr.OnPhotonPlayerConnected(self);
            });
        }
        room.members[actor_] = RoomHub::Member{this, self, groups_};
        players_[actor_] = self;
        properties_ = room.properties;
        state_ = ClientState::Joined;
        // Sent ahead of OnJoinedRoom, so a receiver has seen the room's properties by the time it
        // learns of the join.
        if (!properties_.empty()) r.OnPhotonCustomRoomPropertiesChanged(properties_);
        r.OnJoinedRoom();
    });
    return true;
}

// Also cancels a join still waiting in the inbox: its step finds the state no longer Joining and
// returns without entering the room.
bool HubRoomClient::LeaveRoom() {
    if (state_ != ClientState::Joined && state_ != ClientState::Joining) return false;
    RemoveFromRoom();
    state_ = ClientState::Leaving;
    Post([this](RoomNotices& r) {
        if (state_ != ClientState::Leaving) return;
        state_ = ClientState::ConnectedToMaster;
        r.OnConnectedToMaster();
    });
    return true;
}

RoomPlayer HubRoomClient::localPlayer() const { return RoomPlayer{actor_, name_, playerProps_, true}; }

std::vector<RoomPlayer> HubRoomClient::playerList() const {
    std::vector<RoomPlayer> list;
    if (!inRoom()) return list;
    for (const auto& [n, p] : players_) {
        // The entry in players_ dates from the join, so the local player is rebuilt from the
        // current name and properties.
        RoomPlayer copy = n == actor_ ? localPlayer() : p;
        copy.isLocal = n == actor_;
        list.push_back(std::move(copy));
    }
    return list;
}

void HubRoomClient::SetLocalPlayerProperties(const RoomTable& properties, bool) {
    playerProps_.Merge(properties);
    RoomHub::Room* room = CurrentRoom();
    if (!room || !inRoom()) return;
    // The room's copy changes at once, because later joiners read it; members already there merge
    // the change in their own Service.
    room->members[actor_].player.properties = playerProps_;
    const int actor = actor_;
    for (auto& [n, m] : room->members) {
        if (n == actor) continue;
        HubRoomClient* other = m.client;
        other->Post([other, actor, properties](RoomNotices&) {
            auto it = other->players_.find(actor);
            if (it != other->players_.end()) it->second.properties.Merge(properties);
        });
    }
}

void HubRoomClient::SetRoomProperties(const RoomTable& properties, bool) {
    RoomHub::Room* room = CurrentRoom();
    if (!room || !inRoom() || properties.empty()) return;
    room->properties.Merge(properties);
    // Merged here so that the caller reads its change back at once. The loop includes the caller
    // too, whose notice still waits for Service.
    properties_.Merge(properties);
    for (auto& [n, m] : room->members) {
        HubRoomClient* member = m.client;
        member->Post([member, properties](RoomNotices& r) {
            if (!member->inRoom()) return;
            member->properties_.Merge(properties);
            r.OnPhotonCustomRoomPropertiesChanged(properties);
        });
    }
}

bool HubRoomClient::RaiseEvent(std::uint8_t code, const RoomTable& content, std::uint8_t interestGroup) {
    RoomHub::Room* room = CurrentRoom();
    if (!room || !inRoom()) return false;
    const int sender = actor_;
    for (auto& [n, m] : room->members) {
        // Groups are checked when the event is sent, so a later change does not affect events
        // already queued.
        if (n == sender || !m.groups.count(interestGroup)) continue;
        HubRoomClient* other = m.client;
        other->Post([other, code, content, sender](RoomNotices&) {
            // The table belongs to the queued item, so a handler must not keep the pointer after
            // it returns.
            if (other->inRoom()) other->DispatchEvent(code, &content, sender);
        });
    }
    return true;
}

void HubRoomClient::SetReceivingGroup(std::uint8_t group, bool enabled) {
    if (group == 0) return;
    if (enabled) groups_.insert(group);
    else groups_.erase(group);
    // The member record holds its own copy of the groups, which RaiseEvent reads, so it is
    // refreshed here; outside a room the next join copies them.
    if (RoomHub::Room* room = CurrentRoom()) room->members[actor_].groups = groups_;
}

void HubRoomClient::Service(RoomNotices& receiver) {
    // Items may post more items (to this inbox too): take the current batch.
    auto batch = std::move(inbox_);
    // A moved-from vector has no promised content, so it is emptied explicitly. Items posted while
    // the batch runs wait for the next call.
    inbox_.clear();
    for (auto& item : batch) item(receiver);
}

}  // namespace platform
