#pragma once
// The room client over an MQTT 5 broker (mosquitto); docs/ROOM_PROTOCOL.md
// is the wire protocol this class speaks. All protocol work runs in Service
// on the main loop; libmosquitto's thread only fills the connection's queue.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/MqttConnection.h"
#include "platform/RoomClient.h"
#include "platform/RoomTableCodec.h"
#include "platform/RoomTopics.h"

namespace platform {

class MqttRoomClient final : public RoomClient {
public:
    // Seconds of a monotonic clock, for the least interval between connects.
    using Clock = std::function<double()>;
    explicit MqttRoomClient(Clock clock = {});
    ~MqttRoomClient() override;

    ConnectionSettings& settings() override { return settings_; }
    bool ConnectUsingSettings(const std::string& gameVersion) override;
    void Disconnect() override;
    bool connected() const override;
    bool connecting() const override { return phase_ == Phase::ConnectingMaster; }
    bool inRoom() const override { return phase_ == Phase::Joined; }
    ClientState connectionState() const override;
    bool JoinOrCreateRoom(const std::string& roomName) override;
    bool LeaveRoom() override;
    std::string roomName() const override { return inRoom() ? room_ : std::string(); }
    RoomTable roomProperties() const override { return inRoom() ? properties_ : RoomTable{}; }
    int localActorNumber() const override { return actor_; }
    void SetLocalPlayerName(const std::string& name) override;
    RoomPlayer localPlayer() const override;
    std::vector<RoomPlayer> playerList() const override;
    void SetLocalPlayerProperties(const RoomTable& properties, bool forward) override;
    void SetRoomProperties(const RoomTable& properties, bool forward) override;
    bool RaiseEvent(std::uint8_t code, const RoomTable& content, std::uint8_t interestGroup) override;
    void SetReceivingGroup(std::uint8_t group, bool enabled) override;
    void Service(RoomNotices& receiver) override;

    RoomCodecLimits limits;
    // The room instance joined; empty outside a room.
    const std::string& roomInstance() const { return instance_; }
    // This connection's client id (the sender part of its topics).
    std::string clientId() const { return connection_ ? connection_->clientId() : std::string(); }
    // Cuts the network under the client, as a lost connection does.
    void BreakConnectionForTests();

private:
    enum class Phase {
        Disconnected,
        ConnectingMaster,
        Master,
        JoinConnecting,  // the room's connection, with its last will, is coming up
        JoinGather,      // presence records until marker 1
        JoinWaitOthers,  // only unconfirmed records: wait for them to settle
        JoinSnapshot,    // claims and properties of the instance until marker 2
        JoinClaim,       // our claim until marker 3
        JoinPublish,     // our confirmed presence until it comes back
        Joined,
        Leaving,
    };
    struct Presence {
        std::string instance;
        int actor = 0;
        bool confirmed = false;
        std::string name;
        RoomTable properties;
        std::uint64_t order = 0;  // arrival order, for the creation tie-break
    };

    void Open(std::optional<std::string> willTopic);
    void Close();
    void Handle(const MqttInbound& in, RoomNotices& r);
    void HandleMessage(const MqttInbound& in, RoomNotices& r);
    void HandleClosed(int code, RoomNotices& r);
    void HandlePresence(const std::string& client, const MqttInbound& in, RoomNotices& r);
    void HandleMarker(std::int64_t nonce, RoomNotices& r);
    void EvaluateGathered(RoomNotices& r);
    void EnterInstance(const std::string& instance, bool creator);
    void PublishClaim();
    void PublishPresence(bool confirmed);
    void SendMarker();
    std::string NewClientId() const;
    std::string NewInstanceId() const;
    int ActorOf(const std::string& client) const;

    Clock clock_;
    ConnectionSettings settings_;
    std::string version_;
    Phase phase_ = Phase::Disconnected;
    std::unique_ptr<MqttConnection> connection_;
    std::vector<std::function<void(RoomNotices&)>> pending_;  // notices raised outside Service
    std::optional<double> lastConnectAt_;

    std::string room_;
    std::optional<RoomTopics> topics_;
    std::string instance_;
    bool creator_ = false;
    int actor_ = -1;
    int claimed_ = 0;
    std::string name_;
    RoomTable playerProps_;
    RoomTable properties_;
    std::set<int> groups_ = {0};
    std::int64_t markerNonce_ = 0;
    std::int64_t awaitedMarker_ = 0;
    std::uint64_t arrivals_ = 0;
    std::uint64_t ownPendingOrder_ = 0;
    std::int64_t changeSeq_ = 0;

    std::map<std::string, Presence> presence_;          // by client id, every record seen in the room
    std::map<std::string, RoomPlayer> players_;         // by client id, members of our instance
    std::map<int, std::string> firstClaimant_;          // actor number -> first client seen claiming it
    std::map<std::string, std::int64_t> lastChangeSeq_; // writer -> last change applied
};

}  // namespace platform
