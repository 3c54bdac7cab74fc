/*
 * Tests how network time is read and used: single replies are decoded from bytes, whole exchanges
 * run against a scripted UDP peer on loopback, and a TimeManager is stepped by frames through
 * success, fallback and refusal. The usual path is a worker that asks the NTP server once; if that
 * fails, a later frame asks the HTTP time host, and an accepted answer becomes an offset against
 * the device clock. TimeMaster keeps its settings and result in static state, so the tests set the
 * server and host before the manager's first frame and join the worker before they look at its
 * outcome.
 */
#include "binding/TimeMaster.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "BindingFixture.h"
#include "binding/TimeManager.h"
#include "support/LocalHttpServer.h"

extern char** environ;

namespace bindingtest {
namespace {

using binding::TimeManager;
using binding::TimeMaster;
using Bytes = std::vector<std::uint8_t>;

// From 1900 to 2024 there are 124 * 365 + 30 leap days = 45290 days, times 86400 seconds. It is
// also the earliest time the tests expect to be accepted.
constexpr std::uint32_t kSeconds2024 = 3913056000U;  // 2024-01-01T00:00:00Z since 1900
constexpr std::uint64_t kSent = 0x8D2F4A6B1C3E5071ULL;  // the request's transmit stamp

// Builds a reply with the fields the checks look at: byte 0 (leap, version, mode), byte 1
// (stratum), the originate stamp at 24 and the transmit time at 40. Bytes in between stay zero.
Bytes Reply(std::uint8_t first, std::uint8_t stratum, std::uint32_t seconds, std::uint32_t fraction,
            std::size_t size = 48, std::uint64_t originate = kSent) {
    Bytes b(size, 0);
    if (size > 0) b[0] = first;
    if (size > 1) b[1] = stratum;
    auto put = [&](std::size_t at, std::uint32_t v) {
        // A field that does not fit whole is left out, so short replies can be built without
        // writing past the end. With size 47 the fraction at 44 would need byte 48 and stays zero.
        if (at + 4 > size) return;
        b[at] = static_cast<std::uint8_t>(v >> 24);
        b[at + 1] = static_cast<std::uint8_t>(v >> 16);
        b[at + 2] = static_cast<std::uint8_t>(v >> 8);
        b[at + 3] = static_cast<std::uint8_t>(v);
    };
    // High half first: with the big-endian put this lays the 64-bit stamp out in network order
    // over bytes 24 to 31.
    put(24, static_cast<std::uint32_t>(originate >> 32));
    put(28, static_cast<std::uint32_t>(originate));
    put(40, seconds);
    put(44, fraction);
    return b;
}

constexpr std::uint8_t kServer = 0x1C;  // leap 0, version 3, mode 4

TEST(TimeMasterReply, OnlyWellFormedAndPlausibleRepliesCount) {
    struct Row {
        const char* name;
        Bytes reply;
        const char* expected;  // UTC, or null for refused
    };
    // The first byte splits into 2, 3 and 3 bits: 0xDC is leap 3 (not synchronised), 0x1B is mode
    // 3 and 0x1D is mode 5. The fraction is cut, not rounded, to milliseconds, so 0xFFFFFFFF gives
    // .999. Seconds 1000 count from the 2036 wrap, 06:28:16, and give 06:44:56; a transmit time of
    // zero would land on that wrap too, but is refused as unset. The stamp row differs from kSent
    // in its last bit only.
    const Row rows[] = {
        {"2024 and half a second", Reply(kServer, 2, kSeconds2024, 0x80000000U), "2024-01-01T00:00:00.500000Z"},
        {"fraction near one", Reply(kServer, 2, kSeconds2024, 0xFFFFFFFFU), "2024-01-01T00:00:00.999000Z"},
        {"after the 2036 wrap", Reply(kServer, 2, 1000, 0), "2036-02-07T06:44:56.000000Z"},
        {"kiss of death", Reply(0x1C, 0, 0, 0), nullptr},
        {"stratum 0 with a time", Reply(kServer, 0, kSeconds2024, 0), nullptr},
        {"stratum 16", Reply(kServer, 16, kSeconds2024, 0), nullptr},
        {"unsynchronised", Reply(0xDC, 2, kSeconds2024, 0), nullptr},
        {"client mode", Reply(0x1B, 2, kSeconds2024, 0), nullptr},
        {"broadcast mode", Reply(0x1D, 2, kSeconds2024, 0), nullptr},
        {"zero transmit time", Reply(kServer, 2, 0, 0), nullptr},
        {"our stamp not echoed", Reply(kServer, 2, kSeconds2024, 0, 48, kSent ^ 1), nullptr},
        {"no originate at all", Reply(kServer, 2, kSeconds2024, 0, 48, 0), nullptr},
        {"the last moment of 2023", Reply(kServer, 2, kSeconds2024 - 1, 0), nullptr},
        {"47 bytes", Reply(kServer, 2, kSeconds2024, 0, 47), nullptr},
        {"49 bytes", Reply(kServer, 2, kSeconds2024, 0, 49), nullptr},
        {"empty", Bytes{}, nullptr},
    };
    for (const auto& row : rows) {
        auto t = TimeMaster::ReadReply(row.reply, kSent);
        if (row.expected) {
            ASSERT_TRUE(t) << row.name;
            EXPECT_EQ(content::FormatDateTime(*t), row.expected) << row.name;
        } else {
            EXPECT_FALSE(t) << row.name;
        }
    }
    EXPECT_EQ(TimeMaster::SwapEndianness(0x11223344U), 0x44332211U);
}

// The settings are static, so the test resets them at both ends: first to see the defaults, last
// so that its hosts do not reach another test.
TEST(TimeMasterSettings, NtpServerTakesHostAndPort) {
    TimeMaster::Reset();
    EXPECT_EQ(TimeMaster::ntpServer(), "pool.ntp.org");
    EXPECT_EQ(TimeMaster::ntpPort(), 123);
    EXPECT_TRUE(TimeMaster::SetNtpServer("127.0.0.1:11123"));
    EXPECT_EQ(TimeMaster::ntpServer(), "127.0.0.1");
    EXPECT_EQ(TimeMaster::ntpPort(), 11123);
    EXPECT_TRUE(TimeMaster::SetNtpServer("time.example"));
    // A host without a port goes back to 123 and does not keep the 11123 set before it.
    EXPECT_EQ(TimeMaster::ntpPort(), 123);
    // A port has to be a whole number from 1 to 65535: 70000 is too large, and 12a has a letter
    // after its digits.
    for (const char* bad : {"", "host:", "host:0", "host:70000", "host:12a", ":123", "a b"}) {
        EXPECT_FALSE(TimeMaster::SetNtpServer(bad)) << bad;
    }
    // None of the refused values changed anything; the last accepted host is still in use.
    EXPECT_EQ(TimeMaster::ntpServer(), "time.example");
    TimeMaster::SetTimeHost("http://127.0.0.1:8080/");
    // The host was given with a trailing slash, and the path is joined without doubling it.
    EXPECT_EQ(TimeMaster::timeApiEndpoint(), "http://127.0.0.1:8080/utc/now");
    TimeMaster::Reset();
}

// A UDP peer on 127.0.0.1 that answers each datagram with the next scripted
// reply (none: it stays silent) and keeps what it was sent. As a server does,
// it copies the request's transmit stamp into the reply's originate field,
// unless told to answer blind (as a forger that never saw the request).
class ScriptedNtpPeer {
public:
    enum class Originate { Echo, Blind };
    explicit ScriptedNtpPeer(std::vector<std::optional<Bytes>> replies, Originate originate = Originate::Echo)
        : replies_(std::move(replies)), echo_(originate == Originate::Echo) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so bind picks a free one and getsockname below tells which. Peers in
        // the same test can therefore run side by side.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // recvfrom gives up after 50 ms, which lets the thread see a stop request even when no
        // datagram comes.
        timeval tv{0, 50000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        // Started last, once the socket is bound and its time-out set, because Serve uses both
        // from its first pass.
        thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
    }
    ~ScriptedNtpPeer() {
        thread_.request_stop();
        // Joined before the socket is closed, so Serve never reads from a closed descriptor.
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    // Returns a copy taken under the lock, since the serving thread may append while a test is
    // reading.
    std::vector<Bytes> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    void Serve(std::stop_token stop) {
        std::size_t next = 0;
        while (!stop.stop_requested()) {
            std::array<std::uint8_t, 512> buf{};
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n = ::recvfrom(fd_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0) continue;
            {
                // The request is recorded before the reply goes out, so a client that has its
                // answer will also find its request in received(). The lock is dropped before
                // sending.
                std::lock_guard lock(mutex_);
                received_.emplace_back(buf.begin(), buf.begin() + n);
            }
            if (next < replies_.size() && replies_[next]) {
                Bytes r = *replies_[next];
                // Bytes 40 to 47 of the request are its transmit stamp, and 24 to 31 of the reply
                // the originate field. The lengths are checked first, so a short reply goes out as
                // scripted.
                if (echo_ && n >= 48 && r.size() >= 32) std::copy(buf.begin() + 40, buf.begin() + 48, r.begin() + 24);
                ::sendto(fd_, r.data(), r.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
            }
            // Counts silent turns too: an empty entry uses up one request, and past the end of the
            // script the peer stays silent.
            ++next;
        }
    }

    std::vector<std::optional<Bytes>> replies_;
    bool echo_ = true;
    int fd_ = -1;
    int port_ = 0;
    // Guards received_ alone. The other members are set before the thread starts and not changed
    // while it runs.
    mutable std::mutex mutex_;
    std::vector<Bytes> received_;
    std::jthread thread_;
};

TEST(TimeMasterExchange, OneRequestOfVersionThreeAndTheReplyChecked) {
    ScriptedNtpPeer good({Reply(kServer, 2, kSeconds2024, 0x80000000U), Reply(kServer, 2, kSeconds2024, 0)});
    TimeMaster::Reset();
    ASSERT_TRUE(TimeMaster::SetNtpServer("127.0.0.1:" + std::to_string(good.port())));
    auto t = TimeMaster::GetNetworkTime();
    ASSERT_TRUE(t);
    EXPECT_EQ(content::FormatDateTime(*t), "2024-01-01T00:00:00.500000Z");
    ASSERT_TRUE(TimeMaster::GetNetworkTime());
    auto sent = good.received();
    ASSERT_EQ(sent.size(), 2u);
    for (const Bytes& request : sent) {
        ASSERT_EQ(request.size(), 48u);
        EXPECT_EQ(request[0], 0x1B);
        // Byte 0 is leap 0, version 3, mode 3 (client). The zeros up to byte 39 leave the transmit
        // stamp as the only other content of the request.
        EXPECT_EQ(Bytes(request.begin() + 1, request.begin() + 40), Bytes(39, 0)) << "nothing of our clock";
    }
    const Bytes stamp1(sent[0].begin() + 40, sent[0].end());
    const Bytes stamp2(sent[1].begin() + 40, sent[1].end());
    EXPECT_NE(stamp1, Bytes(8, 0)) << "a transmit stamp a forger must guess";
    EXPECT_NE(stamp1, stamp2) << "a fresh one each request";

    // The stamp is echoed here and the fields are good, so the 60-byte length alone makes the
    // client refuse it.
    ScriptedNtpPeer longReply({Reply(kServer, 2, kSeconds2024, 0, 60)});
    ASSERT_TRUE(TimeMaster::SetNtpServer("127.0.0.1:" + std::to_string(longReply.port())));
    EXPECT_FALSE(TimeMaster::GetNetworkTime());

    // A well-formed reply that does not carry our stamp back is no answer.
    ScriptedNtpPeer forger({Reply(kServer, 2, kSeconds2024, 0, 48, 0), Reply(kServer, 2, kSeconds2024, 0)},
                           ScriptedNtpPeer::Originate::Blind);
    ASSERT_TRUE(TimeMaster::SetNtpServer("127.0.0.1:" + std::to_string(forger.port())));
    // Blind replies keep the originate they were built with: zero in the first, kSent in the
    // second. Neither is the fresh stamp of its request.
    EXPECT_FALSE(TimeMaster::GetNetworkTime());
    EXPECT_FALSE(TimeMaster::GetNetworkTime());

    TimeMaster::Reset();
}

class TimeManagerTest : public BindingFixture {
protected:
    void UseNtpPeer(const ScriptedNtpPeer& peer) {
        ASSERT_TRUE(TimeMaster::SetNtpServer("127.0.0.1:" + std::to_string(peer.port())));
    }
    TimeManager& AddManager() { return engine->CreateObject("TimeManager").AddComponent<TimeManager>(); }
};

TEST_F(TimeManagerTest, AMalformedReplyFallsBackToHttpOnTheNextFrame) {
    ScriptedNtpPeer peer({Reply(0x1C, 0, 0, 0)});  // kiss of death
    UseNtpPeer(peer);
    testsupport::LocalHttpServer timeHost;
    timeHost.Route("GET", "/utc/now", testsupport::LocalHttpServer::Reply{200, {}, "2026-01-01T00:01:30Z\n"});
    TimeMaster::SetTimeHost(timeHost.url());

    AddManager();
    Frame();  // Start: the SNTP worker runs
    // Waiting for the worker makes the next checks independent of thread timing. The failure is
    // known by now, but no HTTP request may go out before another frame runs.
    TimeMaster::JoinWorker();
    EXPECT_TRUE(TimeMaster::NTPSyncFailed());
    EXPECT_FALSE(TimeMaster::Synced());
    EXPECT_EQ(timeHost.requestCount(), 0u);
    Frame();  // the fallback starts
    ASSERT_TRUE(StepUntil([] { return TimeMaster::Synced(); }));
    EXPECT_EQ(timeHost.requestCount("/utc/now"), 1u);
    // The device clock is about 90 s slow.
    const double offset = static_cast<double>(TimeMaster::TimeDifference()) / 1e7;
    // TimeDifference counts units of 100 ns, so 90 s is 900000000. The tolerance leaves room for
    // the time that passes while frames are stepped.
    EXPECT_NEAR(offset, 90.0, 1.0);
    EXPECT_FALSE(LogsContain("TIME SYNCED"));

    // A pairing code expiring 60 s after the device's own time has passed.
    const auto deviceNow = content::DateTime(std::chrono::milliseconds(clock->UtcMilliseconds()));
    // The corrected time is about 90 s ahead of the device: an expiry at +60 s is 30 s past, one
    // at +120 s still 30 s away.
    EXPECT_TRUE(TimeMaster::hasExpired(deviceNow + std::chrono::seconds(60), *clock));
    EXPECT_FALSE(TimeMaster::hasExpired(deviceNow + std::chrono::seconds(120), *clock));
    const auto shown = TimeMaster::ActualTime(deviceNow);
    EXPECT_NEAR(std::chrono::duration<double>(shown - deviceNow).count(), offset, 1e-3);
}

TEST_F(TimeManagerTest, ASilentServerGivesOneAttemptAndAFallbackThatRunsOnce) {
    ScriptedNtpPeer peer({std::nullopt, std::nullopt});
    UseNtpPeer(peer);
    testsupport::LocalHttpServer timeHost;
    timeHost.Route("GET", "/utc/now", testsupport::LocalHttpServer::Reply{200, {}, "not a date"});
    TimeMaster::SetTimeHost(timeHost.url());

    AddManager();
    Frame();
    TimeMaster::JoinWorker();  // ends after the 3 s receive time-out
    EXPECT_EQ(peer.received().size(), 1u);
    ASSERT_TRUE(StepUntil([&] { return timeHost.requestCount() == 1; }));
    // Two more seconds of frames give a repeated request the chance to show up, after an answer
    // that could not be read as a date.
    Seconds(2);
    EXPECT_FALSE(TimeMaster::Synced());
    EXPECT_EQ(timeHost.requestCount(), 1u) << "the fallback runs once per run";
    // Unmeasured: the device clock alone decides.
    const auto deviceNow = content::DateTime(std::chrono::milliseconds(clock->UtcMilliseconds()));
    // With no offset measured, even one second ahead of the device clock is not yet expired, and
    // ActualTime returns its input unchanged.
    EXPECT_FALSE(TimeMaster::hasExpired(deviceNow + std::chrono::seconds(1), *clock));
    EXPECT_EQ(TimeMaster::ActualTime(deviceNow), deviceNow);
}

// The fallback is held to the same bounds as a time server.
class TimeFallbackBoundsTest : public TimeManagerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TimeFallbackBoundsTest, AnImplausibleTimeLeavesTheDeviceClockInUse) {
    ScriptedNtpPeer peer({Reply(0x1C, 0, 0, 0)});  // refused at once: the fallback runs
    UseNtpPeer(peer);
    testsupport::LocalHttpServer timeHost;
    // Closed after the answer, so the server stops at once at the end.
    timeHost.Route("GET", "/utc/now", testsupport::LocalHttpServer::Reply{200, {{"Connection", "close"}}, GetParam()});
    TimeMaster::SetTimeHost(timeHost.url());

    AddManager();
    Frame();
    TimeMaster::JoinWorker();
    // The answer has arrived and the fallback has read it.
    ASSERT_TRUE(StepUntil([&] { return timeHost.requestCount() == 1 && http->activeCount() == 0; }));
    Frames(3);
    EXPECT_FALSE(TimeMaster::Synced()) << GetParam();
    // Exactly zero, not merely small: a refused time must not leave a partial offset behind.
    EXPECT_EQ(TimeMaster::TimeDifference(), 0);
}

// The first value is one second before the lower bound of 2024. The later two show that there is
// an upper bound as well, reached no later than the start of 2124.
INSTANTIATE_TEST_SUITE_P(Bounds, TimeFallbackBoundsTest,
                         ::testing::Values("2023-12-31T23:59:59Z", "1900-01-01T00:00:00Z", "2124-01-01T00:00:00Z",
                                           "9999-12-31T23:59:59Z"));

TEST_F(TimeManagerTest, TheFirstManagerIsKeptAndALaterOneDestroysItself) {
    ScriptedNtpPeer peer({Reply(kServer, 2, kSeconds2024, 0)});
    UseNtpPeer(peer);
    TimeManager& first = AddManager();
    EXPECT_TRUE(first.gameObject().kept());
    Frame();
    TimeMaster::JoinWorker();
    ASSERT_TRUE(TimeMaster::Synced());
    EXPECT_TRUE(LogsContain("TIME SYNCED"));
    // The worker has already finished; this further frame lets the manager notice the result and
    // switch itself off.
    Frame();
    EXPECT_FALSE(first.enabled()) << "measured once: its per-frame work ends";

    // Held by a handle, since the object is expected to be destroyed during the next frame and a
    // plain reference would then dangle.
    engine::Handle<engine::SceneObject> second = &engine->CreateObject("TimeManager2");
    second->AddComponent<TimeManager>();
    Frame();
    EXPECT_FALSE(second) << "a second manager goes at once";
    EXPECT_EQ(TimeManager::instance(), &first);
    EXPECT_EQ(peer.received().size(), 1u) << "and starts no second measurement";
}

// chronyd serving on a loopback port, leaving the system clock alone.
class Chrony {
public:
    explicit Chrony(const std::filesystem::path& dir) {
        // A throwaway socket finds a free port. It is closed before chronyd starts, because
        // chronyd has to bind that same port.
        int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::close(probe);

        const std::string conf = (dir / "chrony.conf").string();
        // "local stratum 10" lets chronyd serve its own clock without any upstream source, and 10
        // lies inside the range the client accepts. "cmdport 0" turns off its UDP command port, so
        // no second fixed port is needed.
        WriteFile(conf, "port " + std::to_string(port_) + "\nbindaddress 127.0.0.1\nallow 127.0.0.1\nlocal stratum 10\n"
                        "cmdport 0\npidfile " + (dir / "chronyd.pid").string() + "\ndriftfile " +
                        (dir / "chrony.drift").string() + "\n");
        // -x leaves the system clock untouched. -d keeps chronyd in the foreground, so pid_ is the
        // serving process itself, and sends its messages to stderr, which goes to the log file
        // below.
        std::vector<std::string> args = {"chronyd", "-x", "-d", "-u", "root", "-f", conf};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not change or go away before the
        // spawn; the null entry ends the list.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (dir / "chronyd.log").string();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        // On failure pid_ may hold anything, so it is set back to -1; started() and the destructor
        // rely on a positive value meaning a real child.
        if (posix_spawnp(&pid_, "chronyd", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // Waiting after SIGTERM reaps the child, so chronyd is gone before the fixture's temporary
    // folder, which holds its files, is cleared.
    ~Chrony() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    int port() const { return port_; }

    static bool Installed() {
        for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
            if (::access((std::string(dir) + "/chronyd").c_str(), X_OK) == 0) return true;
        }
        return false;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

TEST_F(TimeManagerTest, ARealSntpServerOnLoopbackMeasuresADeviceClockNinetySecondsSlow) {
    if (!Chrony::Installed()) GTEST_SKIP() << "chronyd is not installed (scripts/setup installs chrony)";
    Chrony chrony(tmp.path());
    ASSERT_TRUE(chrony.started());
    ASSERT_TRUE(TimeMaster::SetNtpServer("127.0.0.1:" + std::to_string(chrony.port())));
    // chronyd needs a moment before it answers; its first good reply shows it is up.
    bool up = false;
    // Up to 50 tries with 100 ms between them, so at most 5 s of sleep on top of the time the
    // tries take.
    for (int i = 0; i < 50 && !up; ++i) {
        up = TimeMaster::GetNetworkTime().has_value();
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(up) << "chronyd did not answer";

    // The device clock: the host's clock, 90 s slow.
    const auto hostNow = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // Set only once chronyd answers. The manual clock does not follow the host's, so the start-up
    // wait would otherwise be added to the offset.
    clock->SetUtcMilliseconds(hostNow.count() - 90000);
    AddManager();
    Frame();
    TimeMaster::JoinWorker();
    ASSERT_TRUE(TimeMaster::Synced()) << ReadFile((tmp.path() / "chronyd.log").string());
    const double offset = static_cast<double>(TimeMaster::TimeDifference()) / 1e7;
    // The host's clock moves on between the reading above and the measurement, which can only
    // widen the gap. The bounds are therefore lopsided: half a second below 90 but ten above.
    EXPECT_GT(offset, 89.5);
    EXPECT_LT(offset, 100.0);
}

}  // namespace
}  // namespace bindingtest
