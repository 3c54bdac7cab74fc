// The room layer on a loopback mosquitto with the host and 20 participants:
// the latency of a host event to every participant (counters p50_ms, p99_ms;
// the goal is p99 under 5 ms in an optimised build) and the main-thread cost
// of one frame of the collaboration client in that room.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "collab/VRCollabNetworkManager.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "support/RoomTestKit.h"

namespace {

using Clock = std::chrono::steady_clock;
// Does not count the host: the session has 21 clients, and the collaboration client joins as the
// 22nd player.
constexpr int kParticipants = 20;

// Members are destroyed in reverse order, so the backend outlives the clients made from it. The
// event handlers capture this, so a Session must stay at one address.
struct Session {
    testsupport::MqttBackend backend;
    testsupport::RoomPeer host;
    std::vector<std::unique_ptr<testsupport::RoomPeer>> peers;
    std::vector<Clock::time_point> arrivals;
    std::int64_t awaited = -1;
    bool ok = false;

    // The pointers stay valid while peers grows, because each peer is a separate heap object.
    std::vector<testsupport::RoomPeer*> All() {
        std::vector<testsupport::RoomPeer*> all{&host};
        for (auto& p : peers) all.push_back(p.get());
        return all;
    }

    Session() {
        // An early return leaves ok false, which makes both benchmarks skip with an error.
        if (!backend.ready()) return;
        host.client = backend.MakeClient();
        host.notes->Attach(*host.client);
        host.client->ConnectUsingSettings("0.1.21");
        for (int i = 0; i < kParticipants; ++i) {
            auto p = std::make_unique<testsupport::RoomPeer>();
            p->client = backend.MakeClient();
            p->client->AddEventHandler([this](std::uint8_t, const platform::RoomTable* content, int) {
                const platform::RoomValue* n = content ? content->find_value("n") : nullptr;
                // Ignores events without a numeric n and those left from an earlier round: while 7
                // is awaited, a late 6 adds no arrival.
                if (n && n->number() && static_cast<std::int64_t>(*n->number()) == awaited) arrivals.push_back(Clock::now());
            });
            p->client->ConnectUsingSettings("0.1.21");
            peers.push_back(std::move(p));
        }
        auto all = All();
        // Joining starts only once all 21 clients are connected; a timeout here leaves ok false.
        if (!testsupport::PumpUntil(all, [&] {
                return std::all_of(all.begin(), all.end(), [](auto* p) { return p->client->connected(); });
            }, 10))
            return;
        for (auto* p : all) p->client->JoinOrCreateRoom("bench");
        ok = testsupport::PumpUntil(all, [&] {
            return std::all_of(all.begin(), all.end(), [](auto* p) { return p->client->inRoom(); });
        }, 20);
        for (auto& p : peers) p->client->SetReceivingGroup(2, true);
    }
};

Session& TheSession() {
    // Built on the first call and kept for the rest of the process, so both benchmarks use the
    // same room and connecting is never timed.
    static Session session;
    return session;
}

void BM_RoomEventLatency(benchmark::State& state) {
    Session& s = TheSession();
    if (!s.ok) {
        state.SkipWithError("the room did not come up");
        return;
    }
    std::vector<double> samples;
    std::int64_t n = 0;
    auto all = s.All();
    for (auto _ : state) {
        // The new number and the cleared list must both be in place before the event is raised, or
        // an arrival could be missed or miscounted.
        s.awaited = ++n;
        s.arrivals.clear();
        const auto sent = Clock::now();
        s.host.client->RaiseEvent(44, {{"n", platform::RoomValue(n)}}, 0);
        // This only waits for the twentieth arrival. The latency comes from the times the handlers
        // stored, so the time PumpUntil takes to return is not in it.
        const bool all_arrived = testsupport::PumpUntil(all, [&] { return s.arrivals.size() == kParticipants; }, 5);
        if (!all_arrived) {
            state.SkipWithError("an event did not reach every participant");
            return;
        }
        // Each event adds 20 samples, one per participant.
        for (auto at : s.arrivals) samples.push_back(std::chrono::duration<double, std::milli>(at - sent).count());
    }
    std::sort(samples.begin(), samples.end());
    if (samples.empty()) return;
    state.counters["p50_ms"] = samples[samples.size() / 2];
    // With 100 events there are 2000 sorted samples, so p50 is index 1000 and p99 is index 1980.
    state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}
BENCHMARK(BM_RoomEventLatency)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame of the client (drain, standing properties, reconnection check,
// indicator upkeep) while 20 players fill the room.
void BM_CollabFrameWithTwentyPlayers(benchmark::State& state) {
    Session& s = TheSession();
    if (!s.ok) {
        state.SkipWithError("the room did not come up");
        return;
    }
    engine::ManualClock clock;
    engine::Engine engine(clock);
    // The defaults are set before the manager is first asked for, so it can find this backend's
    // client, host and port.
    collab::VRCollabNetworkManager::DefaultRoomClient() = s.backend.MakeClient();
    collab::VRCollabNetworkManager::DefaultServerHost() = "127.0.0.1";
    collab::VRCollabNetworkManager::DefaultServerPort() = s.backend.port();
    auto& net = collab::VRCollabNetworkManager::instance();
    net.toast = [](const std::string&) {};
    net.track = [](const std::string&) {};
    net.InitPhoton("bench", "zirko-test", collab::VRCollabNetworkManager::CollabMode::COLLABORATE);
    // The limit uses real time because the broker answers in real time, while the engine's manual
    // clock moves only when advanced here.
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!net.inRoom() && Clock::now() < until) {
        clock.Advance(0.016);
        engine.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // 20 participants, the host and this client make 22. With fewer, the frame would be measured
    // in a smaller room.
    if (!net.inRoom() || net.client->playerList().size() != kParticipants + 2) {
        state.SkipWithError("the client did not join the full room");
    } else {
        for (auto _ : state) {
            clock.Advance(0.016);
            engine.Step();
        }
        state.counters["players"] = static_cast<double>(net.client->playerList().size());
    }
    // The benchmark function may be run again in this process, so it leaves the room and drops the
    // client and the manager. The reference net must not be used after the reset.
    net.Disconnect();
    collab::VRCollabNetworkManager::DefaultRoomClient().reset();
    collab::VRCollabNetworkManager::ResetForTests();
}
BENCHMARK(BM_CollabFrameWithTwentyPlayers)->Unit(benchmark::kMicrosecond);

}  // namespace
