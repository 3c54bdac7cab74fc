/*
 * Lets the same room tests run over a platform::RoomHub or over MQTT with a real broker, hidden
 * behind RoomBackend. A test checks ready(), makes clients, puts each in a RoomPeer and calls
 * PumpUntil, whose Service calls pass notices to the recorder. Events take another way, through
 * the handler that Attach installs. Attach therefore has to come before the traffic of interest,
 * or `events` and the snapshot fields stay at their defaults.
 */
#pragma once
// Room-layer test helpers: a notice recorder, a pump that services clients
// until a condition holds (bounded, for the real broker's round trips), and
// the two backends the contract tests run against.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/MqttRoomClient.h"
#include "platform/RoomHub.h"
#include "support/MosquittoBroker.h"

namespace testsupport {

struct NoticeRecorder : platform::RoomNotices {
    // Not owned, and null until Attach; the snapshot below is skipped while it is null.
    platform::RoomClient* client = nullptr;
    std::vector<std::string> notices;
    std::vector<platform::RoomTable> changes;
    std::vector<platform::RoomPlayer> joined, left;
    struct Event {
        std::uint8_t code;
        platform::RoomTable content;
        int sender;
    };
    std::vector<Event> events;
    // What the client showed when the first property notice came.
    bool inRoomAtSnapshot = false;
    int actorAtSnapshot = 0;
    std::size_t playersAtSnapshot = 0;

    void Attach(platform::RoomClient& c) {
        client = &c;
        // The handler keeps a pointer to this recorder, so the recorder must not move or go away
        // while the client can still deliver events.
        c.AddEventHandler([this](std::uint8_t code, const platform::RoomTable* content, int sender) {
            // A null content is stored as an empty table, so the two cannot be told apart
            // afterwards.
            events.push_back({code, content ? *content : platform::RoomTable{}, sender});
        });
    }
    // Matches the whole text. The two connection failure notices carry their cause after a space,
    // so their bare names do not match.
    bool Has(const std::string& notice) const {
        for (const auto& n : notices)
            if (n == notice) return true;
        return false;
    }
    void OnConnectedToMaster() override { notices.push_back("OnConnectedToMaster"); }
    void OnJoinedRoom() override { notices.push_back("OnJoinedRoom"); }
    void OnPhotonJoinRoomFailed(const std::string&) override { notices.push_back("OnPhotonJoinRoomFailed"); }
    void OnPhotonPlayerConnected(const platform::RoomPlayer& p) override {
        notices.push_back("OnPhotonPlayerConnected");
        joined.push_back(p);
    }
    void OnPhotonPlayerDisconnected(const platform::RoomPlayer& p) override {
        notices.push_back("OnPhotonPlayerDisconnected");
        left.push_back(p);
    }
    void OnPhotonCustomRoomPropertiesChanged(const platform::RoomTable& t) override {
        // An empty `changes` marks the first notice, so this must run before the push below. The
        // client is asked inside the callback because the contract concerns what it shows at that
        // very moment; later it may have moved on.
        if (changes.empty() && client) {
            inRoomAtSnapshot = client->inRoom();
            actorAtSnapshot = client->localActorNumber();
            playersAtSnapshot = client->playerList().size();
        }
        notices.push_back("OnPhotonCustomRoomPropertiesChanged");
        changes.push_back(t);
    }
    void OnDisconnectedFromPhoton() override { notices.push_back("OnDisconnectedFromPhoton"); }
    void OnConnectionFail(platform::DisconnectCause c) override {
        notices.push_back(std::string("OnConnectionFail ") + platform::ToString(c));
    }
    void OnFailedToConnectToPhoton(platform::DisconnectCause c) override {
        notices.push_back(std::string("OnFailedToConnectToPhoton ") + platform::ToString(c));
    }
};

// A client with its recorder.
struct RoomPeer {
    std::shared_ptr<platform::RoomClient> client;
    // On the heap so that its address stays the same when the peer is moved, for instance inside a
    // growing vector; the handler from Attach depends on it.
    std::unique_ptr<NoticeRecorder> notes = std::make_unique<NoticeRecorder>();
    void Service() { client->Service(*notes); }
};

// Services every peer until `done` holds; false after `seconds` of waiting
// for the network (the hub never needs to wait).
inline bool PumpUntil(std::vector<RoomPeer*> peers, const std::function<bool()>& done, double seconds = 5.0) {
    // The steady clock keeps the limit right when the system time is changed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Each round services the peers before asking `done`, and looks at the time last. So even
        // with `seconds` at 0 there is one full round, and a condition met in the final round
        // still counts as success. The peers are borrowed and must outlive the call.
        for (RoomPeer* p : peers) p->Service();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// `ready` tells whether the backend can be used at all, and `real` lets a test treat the actual
// broker differently. `port` stays 0 for a backend without one.
class RoomBackend {
public:
    virtual ~RoomBackend() = default;
    virtual bool ready() const = 0;
    virtual std::shared_ptr<platform::RoomClient> MakeClient() = 0;
    // A lost network under the client (the room sees the player leave).
    virtual void Drop(platform::RoomClient& client) = 0;
    virtual bool real() const = 0;
    virtual int port() const { return 0; }
};

class HubBackend final : public RoomBackend {
public:
    bool ready() const override { return true; }
    std::shared_ptr<platform::RoomClient> MakeClient() override { return hub->MakeClient(); }
    // The cast is unchecked: pass only a client made by a HubBackend. The MQTT backend has the
    // same rule for its own clients.
    void Drop(platform::RoomClient& client) override { static_cast<platform::HubRoomClient&>(client).Drop(); }
    bool real() const override { return false; }
    // One hub for all clients of this backend; another HubBackend has a hub of its own.
    std::shared_ptr<platform::RoomHub> hub = std::make_shared<platform::RoomHub>();
};

class MqttBackend final : public RoomBackend {
public:
    // False when mosquitto is not installed or did not accept connections in time, so check it
    // before making clients.
    bool ready() const override { return broker.started(); }
    std::shared_ptr<platform::RoomClient> MakeClient() override {
        // The client is returned configured but not connected; connecting is left to the test.
        auto c = std::make_shared<platform::MqttRoomClient>();
        c->settings().serverHost = "127.0.0.1";
        c->settings().serverPort = broker.port();
        c->settings().appId = "zirko-test";
        c->settings().minConnectInterval = 0;
        return c;
    }
    void Drop(platform::RoomClient& client) override {
        static_cast<platform::MqttRoomClient&>(client).BreakConnectionForTests();
    }
    bool real() const override { return true; }
    int port() const override { return broker.port(); }
    // Started while the backend is constructed, which can therefore block for seconds, and stopped
    // when the backend goes. Clients hold only its port number, so keep the backend alive as long
    // as they need the connection.
    MosquittoBroker broker;
};

}  // namespace testsupport
