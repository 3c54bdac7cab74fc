/*
 * Runs a repeating tick that starts two coroutines, a web request and a ping, and then reads the
 * reachability state directly. The coroutines finish in their own time, so a tick's C line can be
 * logged before its A and B lines. The web probe reports through a callback, while the other two
 * log for themselves.
 */
#include "devtools/TestInternetConnectivity.h"

#include <memory>

#include "binding/NetworkReachability.h"
#include "devtools/DevText.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/MethodRegistry.h"
#include "platform/HttpClient.h"
#include "platform/HttpRequest.h"
#include "platform/Services.h"

namespace devtools {

// Start hands this method to InvokeRepeating as a string, so the name there must match the one
// registered here.
ZIRKO_METHOD(TestInternetConnectivity, CallChecky);

void TestInternetConnectivity::Start() { InvokeRepeating("CallChecky", firstDelaySeconds, periodSeconds); }

void TestInternetConnectivity::ResultA(bool connected) {
    engine::Debug::Log("INTERNET CONNECTIBITY TEST A: " + BoolText(connected));
}

void TestInternetConnectivity::CallChecky() {
    StartCoroutine(checkInternetConnection([this](bool ok) { ResultA(ok); }));
    // Starting a probe may lead to this component's destruction; the tick then ends before it uses
    // the component again.
    if (destroying()) return;
    StartCoroutine(pingCheck());
    if (destroying()) return;
    networkCheck();
}

// Taken by value, the callback lives in the coroutine's frame and is still there after the wait.
// It is called once, whichever way the request ends.
engine::Routine TestInternetConnectivity::checkInternetConnection(std::function<void(bool)> callback) {
    platform::HttpClient* http = platform::Services::Current().http;
    std::string error;
    if (!http) {
        error = "no HTTP client";
    } else {
        auto request = platform::HttpRequest::Get(probePage);
        // Zero or less leaves the request's time-out as it is.
        if (webTimeoutSeconds > 0.0) request->SetTimeout(webTimeoutSeconds);
        http->Send(request);
        co_await request;
        if (request->error()) error = *request->error();
    }
    if (!error.empty()) {
        engine::Debug::Log("checkInternetConnection " + error);
        callback(false);
    } else {
        callback(true);
    }
}

engine::Routine TestInternetConnectivity::pingCheck() {
    std::shared_ptr<Ping> ping = makePing(engine(), pingTarget);
    // Without a ping object this tick logs no B line.
    if (!ping) co_return;
    while (!ping->isDone()) co_await engine::NextFrame{};
    engine::Debug::Log("INTERNET CONNECTIBITY TEST B: " + std::to_string(ping->time()));
}

void TestInternetConnectivity::networkCheck() {
    const bool reachable = binding::NetworkReachability::Current() != binding::NetworkReachability::Kind::NotReachable;
    engine::Debug::Log("INTERNET CONNECTIBITY TEST C: " + BoolText(reachable));
}

engine::Routine TestInternetConnectivity::CallChecks() {
    co_await engine::WaitForSeconds(5.0);
    CallChecky();
}

}  // namespace devtools
