#pragma once
// Probes, every 5 s, whether the device reaches the internet in three
// independent ways and logs each outcome: a plain HTTP GET of a probe page
// (A), a ping of a resolver address (B) and the network reachability (C).
// Every target is a setting; the probes of a cycle run beside those of
// earlier cycles, each bounded by its time-out.
#include <functional>
#include <string>

#include "devtools/Ping.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace devtools {

class TestInternetConnectivity : public engine::Component {
public:
    std::string TypeName() const override { return "TestInternetConnectivity"; }

    // Settings.
    std::string probePage;
    PingTarget pingTarget;
    double webTimeoutSeconds = 10.0;
    double firstDelaySeconds = 5.0;
    double periodSeconds = 5.0;
    PingFactory makePing = &TcpPing::Make;

    void CallChecky();
    engine::Routine checkInternetConnection(std::function<void(bool)> callback);
    engine::Routine pingCheck();
    void networkCheck();
    engine::Routine CallChecks();

protected:
    void Start() override;

private:
    void ResultA(bool connected);
};

}  // namespace devtools
