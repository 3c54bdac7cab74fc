/*
 * Runs one MQTT session on its own thread and passes events to the owner through a locked queue.
 * The constructor configures the client completely before it starts the thread. Run then connects
 * and drives the network loop, inside which the library's callbacks turn its events into queue
 * items; a failed connect arrives as an item as well. Publish and subscribe requests go straight
 * to the library from the calling thread. On destruction the order is disconnect, join, then free
 * the client.
 */
#include "platform/MqttConnection.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <pthread.h>
#include <sys/socket.h>

#include <mutex>
#include <utility>

namespace platform {

struct MqttConnection::Shared {
    // Guards the queue only; `closing` is atomic because both threads use it without this lock.
    std::mutex lock;
    std::deque<MqttInbound> queue;
    std::atomic<bool> closing{false};

    // Must not throw: it is called from callbacks that run inside a C library, which exceptions
    // may not pass through.
    void Push(MqttInbound item) noexcept {
        try {
            std::lock_guard guard(lock);
            queue.push_back(std::move(item));
        } catch (...) {
            // Out of memory on the network thread: the message is lost, as on a bad network.
        }
    }
};

namespace {

void InitLibrary() {
    static std::once_flag once;
    // The library needs its global setup before any client exists, and connections may be created
    // on several threads.
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// The pointer is the one given to mosquitto_new. It does not own the state, which the connection
// keeps alive until the network thread has been joined.
MqttConnection::Shared* SharedOf(void* obj) { return static_cast<MqttConnection::Shared*>(obj); }

void OnConnect(struct mosquitto*, void* obj, int rc, int, const mosquitto_property*) {
    MqttInbound item;
    // Zero is the broker's acceptance; any other reason code becomes Refused, with the code kept
    // for the owner.
    item.kind = rc == 0 ? MqttInbound::Kind::Connected : MqttInbound::Kind::Refused;
    item.code = rc;
    SharedOf(obj)->Push(std::move(item));
}

void OnDisconnect(struct mosquitto*, void* obj, int rc, const mosquitto_property*) {
    MqttInbound item;
    item.kind = MqttInbound::Kind::Closed;
    item.code = rc;
    SharedOf(obj)->Push(std::move(item));
}

void OnMessage(struct mosquitto*, void* obj, const struct mosquitto_message* message, const mosquitto_property*) {
    try {
        MqttInbound item;
        item.kind = MqttInbound::Kind::Message;
        item.topic = message->topic ? message->topic : "";
        const auto* p = static_cast<const std::uint8_t*>(message->payload);
        // The library frees the message after the callback, so the bytes are copied. An empty
        // message, such as a cleared retained topic, leaves an empty payload.
        if (p && message->payloadlen > 0) item.payload.assign(p, p + message->payloadlen);
        item.retained = message->retain;
        SharedOf(obj)->Push(std::move(item));
    } catch (...) {
    }
}

}  // namespace

MqttConnection::MqttConnection(MqttConnectOptions options)
    : options_(std::move(options)), shared_(std::make_shared<Shared>()) {
    InitLibrary();
    mosq_ = mosquitto_new(options_.clientId.c_str(), true, shared_.get());
    if (!mosq_) {
        // Without a client no thread starts. The owner still finds a Closed item in the queue, and
        // later requests return false.
        shared_->Push(MqttInbound{MqttInbound::Kind::Closed, MOSQ_ERR_NOMEM, {}, {}, false});
        return;
    }
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    // Tells the library that other threads will call it, since the loop runs on our own thread and
    // not on one it started.
    mosquitto_threaded_set(mosq_, true);
    // Events are small and latency matters: no Nagle delay.
    mosquitto_int_option(mosq_, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_v5_callback_set(mosq_, OnConnect);
    mosquitto_disconnect_v5_callback_set(mosq_, OnDisconnect);
    mosquitto_message_v5_callback_set(mosq_, OnMessage);
    // An empty password is passed as null, which sends the user name with no password field.
    if (!options_.userName.empty())
        mosquitto_username_pw_set(mosq_, options_.userName.c_str(),
                                  options_.password.empty() ? nullptr : options_.password.c_str());
    // The will travels in the connect request, so it has to be set before the thread starts.
    // Retained with no payload, it makes the broker delete the record stored on that topic.
    if (options_.clearOnLoss)
        mosquitto_will_set_v5(mosq_, options_.clearOnLoss->c_str(), 0, nullptr, 1, true, nullptr);
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

MqttConnection::~MqttConnection() {
    // Set before the disconnect, so that Run does not queue its own Closed item for an end the
    // owner asked for.
    shared_->closing = true;
    // A room connection always leaves through its will, so its presence
    // record is cleared however the owner goes.
    if (mosq_)
        mosquitto_disconnect_v5(mosq_, options_.clearOnLoss ? MQTT_RC_DISCONNECT_WITH_WILL_MSG : MQTT_RC_NORMAL_DISCONNECTION,
                                nullptr);
    if (thread_.joinable()) {
        thread_.request_stop();
        // Run may still be inside the library's loop, so the client can be freed only after the
        // join.
        thread_.join();
    }
    if (mosq_) mosquitto_destroy(mosq_);
}

void MqttConnection::Run(std::stop_token stop) {
    pthread_setname_np(pthread_self(), "room-mqtt");
    // Success here means that the connection was opened; the broker's answer arrives later through
    // OnConnect.
    const int rc = mosquitto_connect_bind_v5(mosq_, options_.host.c_str(), options_.port, options_.keepAliveSeconds,
                                             nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
        shared_->Push(MqttInbound{MqttInbound::Kind::Closed, rc, {}, {}, false});
        return;
    }
    while (!stop.stop_requested()) {
        // Waits at most 50 ms for traffic, which bounds how long an idle loop takes to notice a
        // stop request.
        const int result = mosquitto_loop(mosq_, 50, 1);
        if (result == MOSQ_ERR_SUCCESS) continue;
        // The connection ended (or never came up); the owner decides what follows.
        if (!shared_->closing) shared_->Push(MqttInbound{MqttInbound::Kind::Closed, result, {}, {}, false});
        return;
    }
}

bool MqttConnection::Publish(const std::string& topic, const std::vector<std::uint8_t>& payload, int qos,
                             bool retain) {
    if (!mosq_) return false;
    // True means the library accepted the message, not that it was delivered. With `retain` set,
    // an empty payload clears the topic's retained message.
    return mosquitto_publish_v5(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                                payload.empty() ? nullptr : payload.data(), qos, retain,
                                nullptr) == MOSQ_ERR_SUCCESS;
}

bool MqttConnection::Subscribe(const std::string& filter, int qos, bool noLocal) {
    if (!mosq_) return false;
    // With the no-local option the broker does not send this client its own publications.
    return mosquitto_subscribe_v5(mosq_, nullptr, filter.c_str(), qos, noLocal ? MQTT_SUB_OPT_NO_LOCAL : 0,
                                  nullptr) == MOSQ_ERR_SUCCESS;
}

bool MqttConnection::Unsubscribe(const std::string& filter) {
    if (!mosq_) return false;
    return mosquitto_unsubscribe_v5(mosq_, nullptr, filter.c_str(), nullptr) == MOSQ_ERR_SUCCESS;
}

std::deque<MqttInbound> MqttConnection::Take() {
    std::lock_guard guard(shared_->lock);
    // Swaps in an empty queue under the lock, so the owner handles the items in arrival order
    // without holding up the network thread.
    return std::exchange(shared_->queue, {});
}

void MqttConnection::BreakForTests() {
    if (!mosq_) return;
    const int fd = mosquitto_socket(mosq_);
    // Shuts the socket down but leaves the descriptor to the library, which still owns it; the
    // loop then fails and Run ends.
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

}  // namespace platform
