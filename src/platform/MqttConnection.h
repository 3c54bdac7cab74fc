#pragma once
// One MQTT 5 connection over libmosquitto with its own network thread. The
// thread never calls back into the caller: what it receives (the connect
// answer, messages, the end of the connection) goes into a locked queue that
// the owner takes on the main loop. The thread connects once and never
// reconnects on its own; the destructor disconnects and joins it.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct mosquitto;

namespace platform {

struct MqttInbound {
    enum class Kind { Connected, Refused, Closed, Message };
    Kind kind = Kind::Message;
    int code = 0;  // connect reason code, or the libmosquitto error of a closed connection
    std::string topic;
    std::vector<std::uint8_t> payload;
    bool retained = false;
};

struct MqttConnectOptions {
    std::string host;
    int port = 1883;
    std::string clientId;
    std::string userName;
    std::string password;
    int keepAliveSeconds = 10;
    // A retained empty message on this topic when the connection is lost.
    std::optional<std::string> clearOnLoss;
};

class MqttConnection {
public:
    explicit MqttConnection(MqttConnectOptions options);
    ~MqttConnection();
    MqttConnection(const MqttConnection&) = delete;
    MqttConnection& operator=(const MqttConnection&) = delete;

    // Any thread; false when libmosquitto refused the request.
    bool Publish(const std::string& topic, const std::vector<std::uint8_t>& payload, int qos, bool retain);
    bool Subscribe(const std::string& filter, int qos, bool noLocal);
    bool Unsubscribe(const std::string& filter);

    // Takes what arrived since the last call.
    std::deque<MqttInbound> Take();

    // Cuts the socket without a DISCONNECT, as a broken network does; the
    // broker then publishes the last will.
    void BreakForTests();

    const std::string& clientId() const { return options_.clientId; }

    struct Shared;

private:
    void Run(std::stop_token stop);

    MqttConnectOptions options_;
    std::shared_ptr<Shared> shared_;
    ::mosquitto* mosq_ = nullptr;
    std::jthread thread_;
};

}  // namespace platform
