/*
 * Runs the connectivity component against loopback sockets and a local HTTP server, and reads its
 * results back from the log. Each cycle logs A for the page request, B for the ping and C for
 * reachability. Tests move engine time on with For and then call FinishCycle or RunUntil, because
 * A and B depend on answers that arrive later. The fixture owns the listening port and the reach
 * value behind the reachability source, so a test can change the network between cycles. Two tests
 * swap makePing to hold a ping's answer back.
 */
#include "devtools/TestInternetConnectivity.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "DevtoolsFixture.h"
#include "binding/NetworkReachability.h"
#include "support/LocalHttpServer.h"

using binding::NetworkReachability;
using devtools::TestInternetConnectivity;

namespace {

// A TCP socket on a free loopback port; listening, or closed again so the port refuses.
class LoopbackPort {
public:
    // The port stays 0 in the zeroed address, so bind picks a free one and getsockname has to come
    // after it to learn which.
    explicit LoopbackPort(bool listen) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t size = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        // Nothing calls accept: the kernel completes the handshake for a listening socket, so a
        // connect succeeds anyway.
        if (listen) {
            ::listen(fd_, 8);
        } else {
            ::close(fd_);
            // Keeps the destructor from closing a descriptor number that may have been handed out
            // again since.
            fd_ = -1;
        }
    }
    ~LoopbackPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A ping that answers only when told to.
class ScriptedPing final : public devtools::Ping {
public:
    // The int is read through the pointer on each call, so a test can change the answer after the
    // component has taken the ping. The int must outlive the ping.
    explicit ScriptedPing(int* answer) : answer_(answer) {}
    bool isDone() override { return *answer_ != kPending; }
    int time() const override { return *answer_; }
    // Must differ from the values used as answers: 0 and above for a time, -1 for a failure.
    static constexpr int kPending = -1000;

private:
    int* answer_;
};

class ConnectivityTest : public devtoolstest::DevtoolsTest {
protected:
    ConnectivityTest() {
        server.Route("GET", "/probe", testsupport::LocalHttpServer::Reply{204, {}, ""});
        // The source reads reach each time it is called, so assigning the member is enough to
        // change the network. It captures this, which is why the destructor replaces it with an
        // empty one.
        NetworkReachability::SetSource([this] { return reach; });
    }
    ~ConnectivityTest() override { NetworkReachability::SetSource({}); }

    TestInternetConnectivity& Probes(const std::string& path = "/probe") {
        auto& p = engine.CreateObject("probes").AddComponent<TestInternetConnectivity>();
        p.probePage = server.url(path);
        p.pingTarget = {"127.0.0.1", listening.port(), 4.0};
        return p;
    }
    // Ends once a cycle's three results are in.
    void FinishCycle(std::size_t cycle) {
        // The cycle number is a running total since the log began, not a number of new cycles. A
        // failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(RunUntil([&] {
            return CountOf("INTERNET CONNECTIBITY TEST C: True") + CountOf("INTERNET CONNECTIBITY TEST C: False") >= cycle &&
                   CountResults("A") >= cycle && CountResults("B") >= cycle;
        }));
    }
    std::size_t CountResults(const std::string& which) const {
        std::size_t n = 0;
        // rfind from position 0 matches only at the start of the line, so a result counts whatever
        // value follows the colon.
        for (const auto& l : Lines()) n += l.rfind("INTERNET CONNECTIBITY TEST " + which + ": ", 0) == 0 ? 1 : 0;
        return n;
    }

    LoopbackPort listening{true};
    NetworkReachability::Kind reach = NetworkReachability::Kind::ReachableViaLocalAreaNetwork;
};

TEST_F(ConnectivityTest, FirstCycleAfterFiveSecondsThenEveryFive) {
    Probes();
    For(4.9);
    EXPECT_EQ(CountResults("C"), 0u);
    EXPECT_EQ(server.requestCount(), 0u);
    // 4.9 + 0.2 = 5.1 s, just past the first delay.
    For(0.2);
    // Reachability is known at once; the other two follow their answers.
    EXPECT_EQ(CountOf("INTERNET CONNECTIBITY TEST C: True"), 1u);
    FinishCycle(1);
    EXPECT_EQ(CountOf("INTERNET CONNECTIBITY TEST A: True"), 1u) << "a 204 without a body still counts";
    EXPECT_EQ(server.requestCount("/probe"), 1u);
    // Both ping answers come from the loopback port without an error.
    for (const auto& l : Lines()) {
        // A line of -1 would mean that the ping failed.
        if (l.rfind("INTERNET CONNECTIBITY TEST B: ", 0) == 0) {
            EXPECT_NE(l, "INTERNET CONNECTIBITY TEST B: -1");
        }
    }
    For(5.0);
    FinishCycle(2);
    EXPECT_EQ(server.requestCount("/probe"), 2u);
}

TEST_F(ConnectivityTest, OfflineCycleLogsEachFailureAndGoesOn) {
    // Set before time moves, so that the first cycle already sees it.
    reach = NetworkReachability::Kind::NotReachable;
    Probes("/missing");  // answers 404
    For(5.1);
    FinishCycle(1);
    const long error = IndexOf("checkInternetConnection 404 Not Found");
    ASSERT_GE(error, 0);
    EXPECT_EQ(IndexOf("INTERNET CONNECTIBITY TEST A: False"), error + 1) << "the error line comes first";
    // Reachability needs no answer, so C is logged before the page's error has come back.
    EXPECT_LT(IndexOf("INTERNET CONNECTIBITY TEST C: False"), error);
    reach = NetworkReachability::Kind::ReachableViaCarrierDataNetwork;
    For(5.0);
    FinishCycle(2);
    // The count covers both cycles; the first one logged False, so only the second adds to it.
    EXPECT_EQ(CountOf("INTERNET CONNECTIBITY TEST C: True"), 1u) << "carrier data counts as reachable";
}

TEST_F(ConnectivityTest, PingAnswersRefusalsAndNothing) {
    LoopbackPort closed{false};
    struct Case {
        std::string address;
        int port;
        bool answered;
    } cases[] = {{"127.0.0.1", listening.port(), true},
                 {"127.0.0.1", closed.port(), true},  // a refusal is an answer
                 {"localhost", listening.port(), false},  // names are not looked up
                 {"127.0.0.1", 0, false}};
    for (const auto& c : cases) {
        // The ping is built directly, without the component, and RunUntil keeps the engine going
        // until it is done.
        devtools::TcpPing ping(engine, {c.address, c.port, 4.0});
        ASSERT_TRUE(RunUntil([&] { return ping.isDone(); })) << c.address << ":" << c.port;
        if (c.answered) {
            // A loopback answer can take less than a millisecond, so 0 is a valid time.
            EXPECT_GE(ping.time(), 0) << c.address << ":" << c.port;
        } else {
            EXPECT_EQ(ping.time(), -1) << c.address << ":" << c.port;
        }
    }
}

TEST_F(ConnectivityTest, SlowProbesOverlapAndEachLogsItsOwnResult) {
    int firstAnswer = ScriptedPing::kPending;
    int laterAnswers = 7;
    int made = 0;
    auto& probes = Probes();
    // made picks the answer: the first ping stays pending on firstAnswer, later ones read 7 at
    // once.
    probes.makePing = [&](engine::Engine&, const devtools::PingTarget&) -> std::unique_ptr<devtools::Ping> {
        return std::make_unique<ScriptedPing>(made++ == 0 ? &firstAnswer : &laterAnswers);
    };
    For(5.1);
    // Waits for A alone. FinishCycle(1) would also wait for B, which the pending first ping
    // withholds.
    ASSERT_TRUE(RunUntil([&] { return CountResults("A") >= 1; }));
    For(5.0);
    ASSERT_TRUE(RunUntil([&] { return CountResults("B") >= 1; }));
    EXPECT_EQ(CountOf("INTERNET CONNECTIBITY TEST B: 7"), 1u) << "the second cycle's ping does not wait for the first";
    // The first cycle's probe is still polling its own ping, so it logs -1 a full cycle after it
    // began.
    firstAnswer = -1;  // the ping facility gives up on the first
    Frame();
    EXPECT_EQ(CountOf("INTERNET CONNECTIBITY TEST B: -1"), 1u);
}

TEST_F(ConnectivityTest, DestroyedComponentStopsItsCyclesAndProbes) {
    int answer = ScriptedPing::kPending;
    auto& probes = Probes();
    probes.makePing = [&](engine::Engine&, const devtools::PingTarget&) -> std::unique_ptr<devtools::Ping> {
        return std::make_unique<ScriptedPing>(&answer);
    };
    For(5.1);
    // The object is destroyed while its ping is pending; the frame lets the destruction take
    // effect before the answer is set.
    engine.Destroy(probes.gameObject());
    Frame();
    answer = 3;
    // 5.1 + 12.0 = 17.1 s would cover the cycles due at about 10 and 15 s. C stays at the one
    // logged before the destruction, and the answer 3 is not logged.
    For(12.0);
    EXPECT_EQ(CountResults("B"), 0u);
    EXPECT_EQ(CountResults("C"), 1u);
}

TEST_F(ConnectivityTest, CallChecksRunsOneCycleAfterFiveSeconds) {
    auto& probes = Probes();
    // Set before the first frame, so the only cycle in this test's 15 s or so is the one started
    // by hand.
    probes.firstDelaySeconds = 1000.0;  // the repeating cycles stay out of the way
    probes.StartCoroutine(probes.CallChecks());
    For(4.9);
    EXPECT_EQ(CountResults("C"), 0u);
    For(0.2);
    FinishCycle(1);
    For(10.0);
    EXPECT_EQ(CountResults("C"), 1u);
}

}  // namespace
