/*
 * Runs a room over an MQTT broker as a state machine held in phase_. Public calls publish, replace
 * the connection or change the phase; Service takes what the connection has queued and hands each
 * item to Handle, which moves the phase on and raises notices. A join gathers presence records,
 * picks or creates an instance, reads its claims and properties, claims an actor number and
 * becomes Joined when its own confirmed record comes back. The client sends itself markers to end
 * these steps, so the order of subscribing, publishing and sending the marker matters.
 */
#include "platform/MqttRoomClient.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <chrono>

#include "platform/SecureRandom.h"

namespace platform {

namespace {

// QoS 1 delivers at least once, so a message may come twice; lastChangeSeq_ drops repeated change
// messages.
constexpr int kPropertyQos = 1;
// QoS 0 delivers at most once: a lost event is not sent again.
constexpr int kEventQos = 0;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

DisconnectCause RefusalCause(int reason) {
    switch (reason) {
        case MQTT_RC_BAD_USERNAME_OR_PASSWORD:
        case MQTT_RC_NOT_AUTHORIZED:
        case MQTT_RC_BANNED:
        case MQTT_RC_CLIENTID_NOT_VALID: return DisconnectCause::InvalidAuthentication;
        case MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION: return DisconnectCause::ProtocolVersion;
        case MQTT_RC_SERVER_BUSY:
        case MQTT_RC_QUOTA_EXCEEDED: return DisconnectCause::MaxCcuReached;
        default: return DisconnectCause::ExceptionOnConnect;
    }
}

DisconnectCause ClosedCause(int code) {
    switch (code) {
        case MOSQ_ERR_KEEPALIVE: return DisconnectCause::ServerTimeout;
        case MOSQ_ERR_CONN_LOST: return DisconnectCause::DisconnectByServer;
        default: return DisconnectCause::Exception;
    }
}

const std::string* TextOf(const RoomTable& t, const char* key) {
    const RoomValue* v = t.find_value(key);
    return v ? v->text() : nullptr;
}

// A value of another type gives nullopt just like a missing key; nothing is converted.
std::optional<std::int64_t> IntOf(const RoomTable& t, const char* key) {
    const RoomValue* v = t.find_value(key);
    if (!v) return std::nullopt;
    if (const auto* i = std::get_if<std::int64_t>(v)) return *i;
    return std::nullopt;
}

}  // namespace

MqttRoomClient::MqttRoomClient(Clock clock) : clock_(clock ? std::move(clock) : Clock(SteadySeconds)) {}

MqttRoomClient::~MqttRoomClient() { Close(); }

// Also true during JoinConnecting and Leaving, while a new connection is still coming up, so it
// does not prove that the link is usable.
bool MqttRoomClient::connected() const {
    return phase_ != Phase::Disconnected && phase_ != Phase::ConnectingMaster;
}

ClientState MqttRoomClient::connectionState() const {
    switch (phase_) {
        case Phase::Disconnected: return ClientState::Disconnected;
        case Phase::ConnectingMaster: return ClientState::Connecting;
        case Phase::Master: return ClientState::ConnectedToMaster;
        case Phase::Joined: return ClientState::Joined;
        case Phase::Leaving: return ClientState::Leaving;
        default: return ClientState::Joining;
    }
}

std::string MqttRoomClient::NewClientId() const {
    std::string id = "z";
    id += SecureRandom().UniqueKey(24);
    return id;
}
std::string MqttRoomClient::NewInstanceId() const { return SecureRandom().UniqueKey(20); }

// Replaces the connection, and with it the client id. willTopic is the topic to be cleared if the
// link is lost; nullopt is for a connection without a presence record.
void MqttRoomClient::Open(std::optional<std::string> willTopic) {
    connection_.reset();
    MqttConnectOptions options;
    options.host = settings_.serverHost;
    options.port = settings_.serverPort;
    options.clientId = NewClientId();
    options.userName = settings_.userName;
    options.password = settings_.password;
    options.keepAliveSeconds = settings_.keepAliveSeconds;
    options.clearOnLoss = std::move(willTopic);
    connection_ = std::make_unique<MqttConnection>(std::move(options));
}

void MqttRoomClient::Close() { connection_.reset(); }

bool MqttRoomClient::ConnectUsingSettings(const std::string& gameVersion) {
    if (phase_ != Phase::Disconnected) return false;
    const double now = clock_();
    // With an interval of 5 and the last attempt at 100, 104 is refused and 105 goes ahead. A
    // refused call leaves lastConnectAt_ alone, so retrying does not lengthen the wait.
    if (lastConnectAt_ && now - *lastConnectAt_ < settings_.minConnectInterval) return false;
    lastConnectAt_ = now;
    version_ = gameVersion;
    phase_ = Phase::ConnectingMaster;
    Open(std::nullopt);
    return true;
}

void MqttRoomClient::Disconnect() {
    if (phase_ == Phase::Disconnected) return;
    // An empty retained payload makes the broker drop the stored presence record. Before
    // JoinGather the room's connection is not up yet, and in Leaving topics_ is already empty.
    if (connection_ && topics_ && (phase_ == Phase::Joined || phase_ >= Phase::JoinGather))
        connection_->Publish(topics_->presence(connection_->clientId()), {}, kPropertyQos, true);
    Close();
    phase_ = Phase::Disconnected;
    room_.clear();
    topics_.reset();
    instance_.clear();
    players_.clear();
    properties_.clear();
    actor_ = -1;
    // No receiver is at hand here, so the notice waits in pending_ for Service to deliver.
    pending_.push_back([](RoomNotices& r) { r.OnDisconnectedFromPhoton(); });
}

// Starts a join, which is complete only once Service has carried the phases through to Joined. It
// needs Phase::Master, so a second call during a join returns false.
bool MqttRoomClient::JoinOrCreateRoom(const std::string& roomName) {
    if (phase_ != Phase::Master || roomName.empty()) return false;
    room_ = roomName;
    topics_.emplace(settings_.appId, version_, roomName);
    presence_.clear();
    players_.clear();
    properties_.clear();
    firstClaimant_.clear();
    lastChangeSeq_.clear();
    instance_.clear();
    actor_ = -1;
    phase_ = Phase::JoinConnecting;
    // A new connection whose last will clears its presence record; the
    // client id is new, so the presence topic is known before connecting.
    connection_.reset();
    MqttConnectOptions options;
    options.host = settings_.serverHost;
    options.port = settings_.serverPort;
    options.clientId = NewClientId();
    options.userName = settings_.userName;
    options.password = settings_.password;
    options.keepAliveSeconds = settings_.keepAliveSeconds;
    options.clearOnLoss = topics_->presence(options.clientId);
    connection_ = std::make_unique<MqttConnection>(std::move(options));
    return true;
}

bool MqttRoomClient::LeaveRoom() {
    // Relies on the order of Phase: everything from JoinConnecting to Joined can be left, so this
    // also cancels a join under way.
    if (phase_ < Phase::JoinConnecting || phase_ > Phase::Joined) return false;
    if (connection_ && topics_) connection_->Publish(topics_->presence(connection_->clientId()), {}, kPropertyQos, true);
    phase_ = Phase::Leaving;
    room_.clear();
    topics_.reset();
    instance_.clear();
    players_.clear();
    presence_.clear();
    properties_.clear();
    actor_ = -1;
    // The new connection has no last will; when it reports Connected, Handle turns Leaving into
    // Master.
    Open(std::nullopt);
    return true;
}

void MqttRoomClient::SetLocalPlayerName(const std::string& name) {
    name_ = name;
    if (phase_ == Phase::Joined) PublishPresence(true);
}

RoomPlayer MqttRoomClient::localPlayer() const { return RoomPlayer{actor_, name_, playerProps_, true}; }

std::vector<RoomPlayer> MqttRoomClient::playerList() const {
    std::vector<RoomPlayer> list;
    if (!inRoom()) return list;
    list.push_back(localPlayer());
    for (const auto& [client, p] : players_) list.push_back(p);
    std::sort(list.begin(), list.end(), [](const RoomPlayer& a, const RoomPlayer& b) {
        return a.actorNumber < b.actorNumber;
    });
    return list;
}

// Gives 0 for a client that is not a member; claimed numbers start at 1, so a caller can drop
// anything not above 0.
int MqttRoomClient::ActorOf(const std::string& client) const {
    if (connection_ && client == connection_->clientId()) return actor_;
    auto it = players_.find(client);
    return it == players_.end() ? 0 : it->second.actorNumber;
}

void MqttRoomClient::SetLocalPlayerProperties(const RoomTable& properties, bool) {
    playerProps_.Merge(properties);
    if (phase_ == Phase::Joined) PublishPresence(true);
}

void MqttRoomClient::SetRoomProperties(const RoomTable& properties, bool) {
    if (phase_ != Phase::Joined || properties.empty() || !connection_) return;
    // One retained topic per key, then one change message for the call.
    for (const auto& [key, value] : properties)
        connection_->Publish(topics_->property(instance_, key), EncodeRoomTable({{"k", key}, {"v", value}}),
                             kPropertyQos, true);
    connection_->Publish(topics_->changes(instance_, connection_->clientId()),
                         EncodeRoomTable({{"seq", RoomValue(++changeSeq_)}, {"t", properties}}), kPropertyQos, false);
    // Our copy changes at once, but the notice waits until our own change message comes back
    // through HandleMessage.
    properties_.Merge(properties);
}

bool MqttRoomClient::RaiseEvent(std::uint8_t code, const RoomTable& content, std::uint8_t interestGroup) {
    if (phase_ != Phase::Joined || !connection_) return false;
    return connection_->Publish(topics_->event(instance_, connection_->clientId(), interestGroup),
                                EncodeRoomTable({{"code", RoomValue(static_cast<std::int64_t>(code))},
                                                 {"content", content}}),
                                kEventQos, false);
}

void MqttRoomClient::SetReceivingGroup(std::uint8_t group, bool enabled) {
    if (group == 0) return;
    const bool had = groups_.count(group) > 0;
    if (enabled) groups_.insert(group);
    else groups_.erase(group);
    // Nothing to send when the group's state is unchanged. With no instance yet, updating groups_
    // is enough, because EnterInstance subscribes all of it.
    if (had == enabled || instance_.empty() || !connection_) return;
    if (enabled) connection_->Subscribe(topics_->eventGroup(instance_, group), kEventQos, true);
    else connection_->Unsubscribe(topics_->eventGroup(instance_, group));
}

void MqttRoomClient::BreakConnectionForTests() {
    if (connection_) connection_->BreakForTests();
}

// Sends a numbered message to our own topic. The join takes its return as the sign that what was
// asked for before it has arrived; the new nonce makes HandleMarker ignore older markers.
void MqttRoomClient::SendMarker() {
    awaitedMarker_ = ++markerNonce_;
    connection_->Publish(topics_->marker(connection_->clientId()), EncodeRoomTable({{"n", RoomValue(awaitedMarker_)}}),
                         kPropertyQos, false);
}

void MqttRoomClient::PublishPresence(bool confirmed) {
    if (!connection_ || !topics_) return;
    // Each client has one retained record, so the confirmed one overwrites the pending one. The
    // pending record carries claimed_, because actor_ is set only when the claim is won.
    RoomTable record{{"inst", instance_},
                     {"actor", RoomValue(static_cast<std::int64_t>(confirmed ? actor_ : claimed_))},
                     {"state", confirmed ? "joined" : "pending"},
                     {"name", name_},
                     {"props", playerProps_}};
    connection_->Publish(topics_->presence(connection_->clientId()), EncodeRoomTable(record), kPropertyQos, true);
}

void MqttRoomClient::PublishClaim() {
    int highest = 0;
    // Goes one past the highest number claimed: claims on 1, 2 and 5 give 6, and no claims give 1.
    // Gaps are not filled.
    for (const auto& [n, client] : firstClaimant_) highest = std::max(highest, n);
    claimed_ = highest + 1;
    // Retained, so joiners who come later still count this number.
    connection_->Publish(topics_->claim(instance_, claimed_, connection_->clientId()),
                         EncodeRoomTable({{"client", connection_->clientId()}}), kPropertyQos, true);
    // Goes out before the marker, so that its echo has set ownPendingOrder_ by the time
    // HandleMarker compares arrival orders.
    PublishPresence(false);
    phase_ = Phase::JoinClaim;
    SendMarker();
}

void MqttRoomClient::EnterInstance(const std::string& instance, bool creator) {
    // A creator that lost the tie-break comes here with another instance. Its old subscriptions
    // and claims must go, or they would affect the number it picks next.
    if (!instance_.empty() && instance_ != instance) {
        connection_->Unsubscribe(topics_->claimAll(instance_));
        connection_->Unsubscribe(topics_->propertyAll(instance_));
        connection_->Unsubscribe(topics_->changesAll(instance_));
        for (int g : groups_) connection_->Unsubscribe(topics_->eventGroup(instance_, g));
        firstClaimant_.clear();
        properties_.clear();
        lastChangeSeq_.clear();
    }
    instance_ = instance;
    creator_ = creator;
    ownPendingOrder_ = 0;
    // Changes are subscribed before the snapshot is read; marker 2 ends it.
    connection_->Subscribe(topics_->claimAll(instance_), kPropertyQos, false);
    connection_->Subscribe(topics_->propertyAll(instance_), kPropertyQos, false);
    connection_->Subscribe(topics_->changesAll(instance_), kPropertyQos, false);
    for (int g : groups_) connection_->Subscribe(topics_->eventGroup(instance_, g), kEventQos, true);
    phase_ = Phase::JoinSnapshot;
    SendMarker();
}

// Chooses from the records seen: a confirmed member's instance comes first, pending records alone
// mean waiting, and no records mean making an instance. Runs at marker 1 and again on presence
// changes in JoinWaitOthers.
void MqttRoomClient::EvaluateGathered(RoomNotices& r) {
    (void)r;
    const std::string& self = connection_->clientId();
    std::string confirmedInstance;
    bool pendingOthers = false;
    for (const auto& [client, p] : presence_) {
        if (client == self) continue;
        if (p.confirmed) {
            // Members agree on one instance; should two show up, all pick the smaller.
            if (confirmedInstance.empty() || p.instance < confirmedInstance) confirmedInstance = p.instance;
        } else {
            pendingOthers = true;
        }
    }
    if (!confirmedInstance.empty()) {
        EnterInstance(confirmedInstance, false);
    } else if (pendingOthers) {
        // Creating here could split the room, as a pending joiner may be about to confirm its own
        // instance.
        phase_ = Phase::JoinWaitOthers;
    } else {
        EnterInstance(NewInstanceId(), true);
    }
}

void MqttRoomClient::HandleMarker(std::int64_t nonce, RoomNotices& r) {
    // A marker from an earlier step is ignored: when 5 is awaited, 4 changes nothing.
    if (nonce != awaitedMarker_) return;
    const std::string& self = connection_->clientId();
    switch (phase_) {
        case Phase::JoinGather: EvaluateGathered(r); break;
        case Phase::JoinSnapshot: PublishClaim(); break;
        case Phase::JoinClaim: {
            if (creator_) {
                // Two joiners made an instance at once: the record the broker
                // routed first wins, and the other joiner moves over.
                const Presence* first = nullptr;
                // A confirmed record counts too, as it keeps the order of its first arrival. With
                // ours at 4 and others at 3 and 6, the one at 3 wins.
                for (const auto& [client, p] : presence_)
                    if (client != self && p.instance != instance_ && p.order && p.order < ownPendingOrder_ &&
                        (!first || p.order < first->order))
                        first = &p;
                if (first) {
                    const std::string winner = first->instance;
                    EnterInstance(winner, false);
                    break;
                }
            }
            auto it = firstClaimant_.find(claimed_);
            // Our claim must be the first seen for its number. If two clients claim 3 and the
            // other's came first, the retry claims 4.
            if (it == firstClaimant_.end() || it->second != self) {
                PublishClaim();  // someone claimed that number first: take the next one
                break;
            }
            actor_ = claimed_;
            phase_ = Phase::JoinPublish;
            PublishPresence(true);
            break;
        }
        default: break;
    }
}

// Follows one client's retained record. An empty payload leaves record empty and means the client
// has gone; one that does not decode leaves the known state as it was.
void MqttRoomClient::HandlePresence(const std::string& client, const MqttInbound& in, RoomNotices& r) {
    const std::string& self = connection_->clientId();
    std::optional<Presence> record;
    if (!in.payload.empty()) {
        if (auto t = DecodeRoomTable(in.payload.data(), in.payload.size(), limits)) {
            const std::string* inst = TextOf(*t, "inst");
            const auto actor = IntOf(*t, "actor");
            const std::string* state = TextOf(*t, "state");
            const std::string* name = TextOf(*t, "name");
            const RoomValue* props = t->find_value("props");
            // The range is checked before the cast to int. arrivals_ is raised before use, so
            // orders start at 1 and 0 can stand for none.
            if (inst && actor && *actor >= 0 && *actor <= INT32_MAX && state && name && props && props->table()) {
                record = Presence{*inst, static_cast<int>(*actor), *state == "joined", *name, *props->table(),
                                  ++arrivals_};
            }
        }
        if (!record) return;  // malformed: ignore it
    }
    if (client == self) {
        // Only the first pending record counts, so claiming again does not lose our place in the
        // tie-break.
        if (record && !record->confirmed && !ownPendingOrder_) ownPendingOrder_ = record->order;
        if (record && record->confirmed && phase_ == Phase::JoinPublish && record->instance == instance_) {
            // Our record is visible: the room is ours. Members first, then
            // the snapshot, then the joined notice.
            players_.clear();
            for (const auto& [c, p] : presence_)
                if (c != self && p.confirmed && p.instance == instance_)
                    players_[c] = RoomPlayer{p.actor, p.name, p.properties, false};
            // Set before the notices, so handlers already see inRoom() as true.
            phase_ = Phase::Joined;
            if (!properties_.empty()) r.OnPhotonCustomRoomPropertiesChanged(properties_);
            r.OnJoinedRoom();
        }
        return;
    }
    if (record) {
        auto old = presence_.find(client);
        // Keeps the earliest order: a record first seen at 3 and confirmed at 7 stays at 3, so it
        // still wins against our 4.
        if (old != presence_.end() && old->second.order) record->order = std::min(record->order, old->second.order);
        presence_[client] = *record;
    } else {
        presence_.erase(client);
    }
    if (phase_ == Phase::JoinWaitOthers) {
        // Any change may settle the wait; EvaluateGathered goes back to JoinWaitOthers if only
        // pending records remain.
        phase_ = Phase::JoinGather;
        EvaluateGathered(r);
        return;
    }
    // During a join only presence_ is kept up; players_ is built from it at the moment of joining.
    if (phase_ != Phase::Joined) return;
    auto member = players_.find(client);
    // A pending record, or one for another instance, takes out a client that was a member.
    const bool isMember = record && record->confirmed && record->instance == instance_;
    if (isMember) {
        RoomPlayer player{record->actor, record->name, record->properties, false};
        if (member == players_.end()) {
            players_[client] = player;
            r.OnPhotonPlayerConnected(player);
        } else {
            member->second = player;
        }
    } else if (member != players_.end()) {
        // Copied because the entry is erased before the notice, which still needs the player's
        // data.
        const RoomPlayer last = member->second;
        players_.erase(member);
        r.OnPhotonPlayerDisconnected(last);
    }
}

void MqttRoomClient::HandleMessage(const MqttInbound& in, RoomNotices& r) {
    if (!topics_) return;
    const std::string& base = topics_->base();
    if (auto client = TopicLevelAfter(in.topic, base + "/p"); !client.empty()) {
        HandlePresence(std::string(client), in, r);
        return;
    }
    if (auto client = TopicLevelAfter(in.topic, base + "/m"); !client.empty()) {
        if (client != connection_->clientId()) return;
        if (auto t = DecodeRoomTable(in.payload.data(), in.payload.size(), limits))
            if (auto n = IntOf(*t, "n")) HandleMarker(*n, r);
        return;
    }
    if (instance_.empty()) return;
    const std::string inst = topics_->inst(instance_);
    if (auto number = TopicLevelAfter(in.topic, inst + "/a"); !number.empty()) {
        const std::string client(TopicLevelAfter(in.topic, inst + "/a", 1));
        int n = 0;
        for (char c : number) {
            // Stops before int can overflow: the largest n let through is 100000000, and 100000000
            // * 10 + 9 is still below 2147483647.
            if (c < '0' || c > '9' || n > 100000000) return;
            n = n * 10 + (c - '0');
        }
        // emplace leaves an existing entry alone, so the first claimant stays; a cleared claim
        // does not free its number.
        if (n >= 1 && !client.empty() && !in.payload.empty()) firstClaimant_.emplace(n, client);
        return;
    }
    if (auto level = TopicLevelAfter(in.topic, inst + "/rp"); !level.empty()) {
        auto t = DecodeRoomTable(in.payload.data(), in.payload.size(), limits);
        if (!t) return;
        const std::string* key = TextOf(*t, "k");
        const RoomValue* value = t->find_value("v");
        // The key is stored from the payload, so it must match the key level of the topic.
        if (!key || !value || EscapeTopicLevel(*key) != level) return;
        // No notice here: the writer's change message raises it, and a joiner gets the whole table
        // on joining.
        properties_.insert_or_assign(*key, *value);
        return;
    }
    if (auto writer = TopicLevelAfter(in.topic, inst + "/c"); !writer.empty()) {
        if (phase_ != Phase::Joined) return;  // the snapshot already holds it
        const std::string who(writer);
        if (who != connection_->clientId() && !players_.count(who)) return;
        auto t = DecodeRoomTable(in.payload.data(), in.payload.size(), limits);
        if (!t) return;
        const auto seq = IntOf(*t, "seq");
        const RoomValue* changed = t->find_value("t");
        if (!seq || !changed || !changed->table()) return;
        // A new writer starts at 0 and sequences start at 1, so its first change passes. After 4,
        // another 4 is dropped and 6 is accepted.
        auto& last = lastChangeSeq_[who];
        if (*seq <= last) return;  // a redelivery
        last = *seq;
        r.OnPhotonCustomRoomPropertiesChanged(*changed->table());
        return;
    }
    if (auto sender = TopicLevelAfter(in.topic, inst + "/ev"); !sender.empty()) {
        if (phase_ != Phase::Joined) return;
        // The sender is the topic's client id (the broker lets a client write
        // only its own), never anything in the payload.
        const int actor = ActorOf(std::string(sender));
        if (actor <= 0 || std::string(sender) == connection_->clientId()) return;
        auto t = DecodeRoomTable(in.payload.data(), in.payload.size(), limits);
        if (!t) return;
        const auto code = IntOf(*t, "code");
        const RoomValue* content = t->find_value("content");
        // Checked before the cast, where 256 would turn into 0.
        if (!code || *code < 0 || *code > 255 || !content) return;
        DispatchEvent(static_cast<std::uint8_t>(*code), content->table(), actor);
        return;
    }
}

// State is cleared before the notices, so handlers see Disconnected. The old phase is kept to tell
// a failed connect from a lost link.
void MqttRoomClient::HandleClosed(int code, RoomNotices& r) {
    const Phase was = phase_;
    Close();
    room_.clear();
    topics_.reset();
    instance_.clear();
    players_.clear();
    properties_.clear();
    actor_ = -1;
    phase_ = Phase::Disconnected;
    if (was == Phase::ConnectingMaster) r.OnFailedToConnectToPhoton(DisconnectCause::ExceptionOnConnect);
    else r.OnConnectionFail(ClosedCause(code));
    r.OnDisconnectedFromPhoton();
}

void MqttRoomClient::Handle(const MqttInbound& in, RoomNotices& r) {
    switch (in.kind) {
        case MqttInbound::Kind::Connected:
            if (phase_ == Phase::ConnectingMaster || phase_ == Phase::Leaving) {
                phase_ = Phase::Master;
                r.OnConnectedToMaster();
            } else if (phase_ == Phase::JoinConnecting) {
                // Both subscriptions come before SendMarker: the marker must be able to return,
                // and the stored presence records should arrive ahead of it.
                connection_->Subscribe(topics_->marker(connection_->clientId()), kPropertyQos, false);
                connection_->Subscribe(topics_->presenceAll(), kPropertyQos, false);
                phase_ = Phase::JoinGather;
                SendMarker();
            }
            break;
        case MqttInbound::Kind::Refused: {
            const DisconnectCause cause = RefusalCause(in.code);
            const Phase was = phase_;
            Close();
            phase_ = Phase::Disconnected;
            room_.clear();
            topics_.reset();
            if (was == Phase::ConnectingMaster) r.OnFailedToConnectToPhoton(cause);
            else r.OnConnectionFail(cause);
            if (cause == DisconnectCause::MaxCcuReached) r.OnPhotonMaxCccuReached();
            r.OnDisconnectedFromPhoton();
            break;
        }
        case MqttInbound::Kind::Closed: HandleClosed(in.code, r); break;
        case MqttInbound::Kind::Message: HandleMessage(in, r); break;
    }
}

void MqttRoomClient::Service(RoomNotices& receiver) {
    // Moved out first, because a notice may call Disconnect, which adds to pending_ and could
    // invalidate a loop over it.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& notice : pending) notice(receiver);
    // A handler may leave, disconnect or join: the connection the batch came
    // from must still be the current one for each item.
    for (int round = 0; round < 4 && connection_; ++round) {
        MqttConnection* from = connection_.get();
        // The batch is our own, so its items outlive a connection that Handle closes.
        auto batch = from->Take();
        if (batch.empty()) break;
        for (const auto& in : batch) {
            if (connection_.get() != from) break;
            Handle(in, receiver);
        }
        // With the same connection one batch is enough; what arrives meanwhile waits for the next
        // call.
        if (connection_.get() == from) break;
    }
    // Delivers what handlers queued during this call, as Disconnect does; notices added while
    // these run wait for the next call.
    auto later = std::move(pending_);
    pending_.clear();
    for (auto& notice : later) notice(receiver);
}

}  // namespace platform
