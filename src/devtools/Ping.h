#pragma once
// The ping facility of the developer probes. No ICMP (that needs privileges
// or a subprocess): a ping is a non-blocking TCP connect to a numeric address
// and port, checked without waiting each time `isDone` is asked. An accepted
// or refused connection is an answer; the round trip is the engine time from
// the start to the first check that saw it. No answer within the time-out,
// or an address that is not numeric, completes with time −1.
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace devtools {

class Ping {
public:
    virtual ~Ping() = default;
    virtual bool isDone() = 0;
    // Milliseconds; −1 without an answer. Meaningful once done.
    virtual int time() const = 0;
};

struct PingTarget {
    std::string address;  // numeric IPv4 or IPv6
    int port = 53;
    double timeoutSeconds = 4.0;
};

// Makes a ping; tests replace it with a scripted one.
using PingFactory = std::function<std::unique_ptr<Ping>(engine::Engine&, const PingTarget&)>;

class TcpPing final : public Ping {
public:
    TcpPing(engine::Engine& engine, const PingTarget& target);
    ~TcpPing() override;
    TcpPing(const TcpPing&) = delete;
    TcpPing& operator=(const TcpPing&) = delete;

    bool isDone() override;
    int time() const override { return time_; }

    static std::unique_ptr<Ping> Make(engine::Engine& engine, const PingTarget& target) {
        return std::make_unique<TcpPing>(engine, target);
    }

private:
    void Finish(bool answered);
    void CloseSocket();
    engine::Engine& engine_;
    double started_ = 0.0;
    double timeout_ = 0.0;
    int fd_ = -1;
    bool done_ = false;
    int time_ = -1;
};

}  // namespace devtools
