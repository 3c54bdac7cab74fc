/*
 * Measures how far the device clock is from network time and applies that offset to dates. Init
 * starts a worker that sends a UDP request, and ReadReply checks the answer;
 * CalculateTimeDifferenceV2 asks over HTTP instead, as a coroutine. Both end in Publish, which
 * stores the offset before the synced flag, so a reader that sees Synced() also sees the offset.
 * Server settings and the worker sit behind one mutex, while the flags and the offset are atomics
 * read without it. The clock passed to Init must stay alive until JoinWorker has returned.
 */
#include "binding/TimeMaster.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/Debug.h"
#include "platform/HttpClient.h"
#include "platform/HttpRequest.h"
#include "platform/SecureRandom.h"
#include "platform/Services.h"
#include "platform/WorkerThread.h"

namespace binding {

std::atomic<bool> TimeMaster::synced_{false};
std::atomic<std::int64_t> TimeMaster::timeDifference_{0};
std::atomic<int> TimeMaster::failedSyncs_{0};
std::atomic<bool> TimeMaster::isWWWSyncing_{false};

namespace {

// Seconds from the NTP epoch, 1900, to the Unix epoch, 1970: 70 years with 17 leap days are 25567
// days of 86400 seconds.
constexpr std::uint64_t kUnixFromNtpSeconds = 2208988800ULL;
constexpr double kFallbackStallSeconds = 30.0;
// An answer slower than this says little about the time it was sent.
constexpr double kFallbackSeconds = 30.0;
// The answer is one date and time.
constexpr std::uint64_t kFallbackMaxBodyBytes = 16u << 10;

struct Settings {
    std::mutex mutex;
    std::string ntpHost = TimeMaster::kDefaultNtpServer;
    std::uint16_t ntpPort = TimeMaster::kDefaultNtpPort;
    std::string timeHost;
    std::unique_ptr<platform::WorkerThread> worker;
};

// A function-local static is built on first use, and the language makes that safe when two threads
// arrive together.
Settings& State() {
    static Settings settings;
    return settings;
}

// Owns the descriptor, so each early return in GetNetworkTime closes it; a negative value means
// none was opened.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

struct AddrInfoFree {
    void operator()(addrinfo* a) const { freeaddrinfo(a); }
};

// Reads four bytes as a big-endian number, which is network byte order, whatever the host's own
// order is. The caller must keep offset + 3 inside the span.
std::uint32_t Word(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return (static_cast<std::uint32_t>(bytes[offset]) << 24) | (static_cast<std::uint32_t>(bytes[offset + 1]) << 16) |
           (static_cast<std::uint32_t>(bytes[offset + 2]) << 8) | static_cast<std::uint32_t>(bytes[offset + 3]);
}

DateTime DeviceNow(const engine::Clock& clock) {
    return DateTime(std::chrono::milliseconds(clock.UtcMilliseconds()));
}

// The difference counts microseconds and a tick is 100 ns, hence the factor ten: a device 1.5 s
// behind gives 15,000,000 ticks.
std::int64_t TicksBetween(DateTime later, DateTime earlier) { return (later - earlier).count() * 10; }

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    auto last = text.find_last_not_of(blanks);
    std::string out = text.substr(first, last - first + 1);
    // Takes off one pair of quotes, so a time sent as a JSON string reads the same as one sent as
    // plain text.
    if (out.size() >= 2 && out.front() == '"' && out.back() == '"') out = out.substr(1, out.size() - 2);
    return out;
}

}  // namespace

bool TimeMaster::SetNtpServer(std::string_view text) {
    std::string host(text);
    std::uint16_t port = kDefaultNtpPort;
    auto colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        host = std::string(text.substr(0, colon));
        std::string_view digits = text.substr(colon + 1);
        unsigned value = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The number must use up all the text after the colon: "host:12x" stops early, "host:" has
        // no digits, "host:0" and "host:70000" are out of range. Each is refused before any
        // setting has changed.
        if (ec != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535) return false;
        port = static_cast<std::uint16_t>(value);
    }
    if (host.empty() || host.find_first_of(" /\t\r\n") != std::string::npos) return false;
    std::lock_guard lock(State().mutex);
    State().ntpHost = std::move(host);
    State().ntpPort = port;
    return true;
}

std::string TimeMaster::ntpServer() {
    std::lock_guard lock(State().mutex);
    return State().ntpHost;
}

std::uint16_t TimeMaster::ntpPort() {
    std::lock_guard lock(State().mutex);
    return State().ntpPort;
}

void TimeMaster::SetTimeHost(std::string host) {
    while (!host.empty() && host.back() == '/') host.pop_back();
    std::lock_guard lock(State().mutex);
    State().timeHost = std::move(host);
}

std::string TimeMaster::timeApiEndpoint() {
    std::lock_guard lock(State().mutex);
    return State().timeHost.empty() ? std::string() : State().timeHost + "/utc/now";
}

std::uint32_t TimeMaster::SwapEndianness(std::uint32_t x) {
    // 0x11223344 becomes 0x44332211, and a second call gives the input back.
    return ((x & 0x000000ffU) << 24) | ((x & 0x0000ff00U) << 8) | ((x & 0x00ff0000U) >> 8) | ((x & 0xff000000U) >> 24);
}

bool TimeMaster::IsPlausibleNetworkTime(DateTime t) {
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    // The lower bound is inclusive, the upper one exclusive.
    return millis >= kEarliestNetworkMillis && millis < kLatestNetworkMillis;
}

std::optional<DateTime> TimeMaster::ReadReply(std::span<const std::uint8_t> reply, std::uint64_t sent) {
    if (reply.size() != kPacketBytes) return std::nullopt;
    // The first byte packs leap indicator (2 bits), version (3 bits) and mode (3 bits): 0x24 is
    // leap 0, version 4, mode 4. The version is not checked.
    const unsigned leap = reply[0] >> 6;
    const unsigned mode = reply[0] & 0x7U;
    const unsigned stratum = reply[1];
    if (leap == 3 || mode != 4 || stratum < 1 || stratum > 15) return std::nullopt;
    // A reply that does not echo our stamp answers someone else, or no one.
    const std::uint64_t originate = (static_cast<std::uint64_t>(Word(reply, 24)) << 32) | Word(reply, 28);
    if (originate != sent) return std::nullopt;
    std::uint64_t seconds = Word(reply, 40);
    const std::uint64_t fraction = Word(reply, 44);
    if (seconds == 0 && fraction == 0) return std::nullopt;
    // Era 1 (from 2036 on) wraps the 32-bit seconds round to small values.
    if (seconds < (1ULL << 31)) seconds += 1ULL << 32;
    // The fraction counts units of 1/2^32 second, so 0x80000000 gives 500 ms. Its product with
    // 1000 stays below 2^42 and cannot overflow.
    const std::uint64_t millis = seconds * 1000 + ((fraction * 1000) >> 32);
    const std::int64_t unixMillis = static_cast<std::int64_t>(millis) - static_cast<std::int64_t>(kUnixFromNtpSeconds * 1000);
    const DateTime t{std::chrono::milliseconds(unixMillis)};
    if (!IsPlausibleNetworkTime(t)) return std::nullopt;
    return t;
}

std::optional<DateTime> TimeMaster::GetNetworkTime() {
    const std::string host = ntpServer();
    const std::string port = std::to_string(ntpPort());

    addrinfo hints{};
    // IPv4 only, to match the AF_INET socket opened below; just the first address found is tried.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) return std::nullopt;
    std::unique_ptr<addrinfo, AddrInfoFree> addresses(found);

    Socket sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (sock.get() < 0) return std::nullopt;
    // Connecting a UDP socket fixes its peer, so recv delivers only datagrams from that address
    // and port, and send needs no address.
    if (::connect(sock.get(), addresses->ai_addr, addresses->ai_addrlen) != 0) return std::nullopt;
    // Without a limit a lost datagram would block the worker, and JoinWorker with it. 3000 ms
    // splits into 3 s and 0 µs.
    timeval tv{};
    tv.tv_sec = kReceiveTimeoutMs / 1000;
    tv.tv_usec = (kReceiveTimeoutMs % 1000) * 1000;
    if (::setsockopt(sock.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return std::nullopt;

    std::array<std::uint8_t, kPacketBytes> request{};
    request[0] = 0x1B;  // leap indicator 0, version 3, mode 3 (client)
    // A random transmit stamp (it tells the server nothing of our clock):
    // the reply must carry it back, so a forged one has to guess it.
    try {
        platform::SecureRandom::FillFromSystem(std::span<std::uint8_t>(request.data() + 40, 8));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Built from the same bytes in the same way as ReadReply builds the originate value, so a
    // faithful echo compares equal.
    const std::uint64_t sent = (static_cast<std::uint64_t>(Word(request, 40)) << 32) | Word(request, 44);
    if (::send(sock.get(), request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) {
        return std::nullopt;
    }
    // Room for more than a packet, so an over-long datagram shows as one.
    std::array<std::uint8_t, kPacketBytes * 2> reply{};
    ssize_t got = ::recv(sock.get(), reply.data(), reply.size(), 0);
    if (got < 0) return std::nullopt;
    return ReadReply(std::span<const std::uint8_t>(reply.data(), static_cast<std::size_t>(got)), sent);
}

void TimeMaster::Publish(std::int64_t ticks) {
    timeDifference_.store(ticks, std::memory_order_relaxed);
    synced_.store(true, std::memory_order_release);
}

void TimeMaster::CalculateTimeDifference(const engine::Clock& clock) {
    for (;;) {
        auto t = GetNetworkTime();
        if (!t) {
            // fetch_add returns the old count, hence the + 1. With maxNTPAttempts at 1 the first
            // failure ends the loop, and the count left above zero makes NTPSyncFailed() true. A
            // higher limit would pause 5 s after the first failure and 10 s after the second.
            int failed = failedSyncs_.fetch_add(1, std::memory_order_acq_rel) + 1;
            if (failed >= maxNTPAttempts) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(failed * timeout));
            continue;
        }
        Publish(TicksBetween(*t, DeviceNow(clock)));
        engine::Debug::Log("TIME SYNCED");
        return;
    }
}

void TimeMaster::Init(const engine::Clock& clock) {
    // An earlier worker has to end first, since it could still raise failedSyncs_ after the reset
    // below. synced_ is left alone, so an offset already measured stays in use.
    JoinWorker();
    failedSyncs_.store(0, std::memory_order_release);
    isWWWSyncing_.store(false, std::memory_order_release);
    auto worker = std::make_unique<platform::WorkerThread>("time_sync", [&clock] { CalculateTimeDifference(clock); });
    std::lock_guard lock(State().mutex);
    State().worker = std::move(worker);
}

void TimeMaster::JoinWorker() {
    // The worker is moved out under the lock but joined outside it: it takes the same mutex
    // through ntpServer(), so joining with the mutex held could deadlock.
    std::unique_ptr<platform::WorkerThread> worker;
    {
        std::lock_guard lock(State().mutex);
        worker = std::move(State().worker);
    }
    if (worker) worker->Join();
}

void TimeMaster::Reset() {
    // Joined first, or the worker could publish an offset over the cleared values.
    JoinWorker();
    synced_.store(false);
    timeDifference_.store(0);
    failedSyncs_.store(0);
    isWWWSyncing_.store(false);
    std::lock_guard lock(State().mutex);
    State().ntpHost = kDefaultNtpServer;
    State().ntpPort = kDefaultNtpPort;
    State().timeHost.clear();
}

bool TimeMaster::hasExpired(DateTime expiry, const engine::Clock& clock) {
    DateTime now = DeviceNow(clock);
    // Ticks go back to microseconds: 15,000,000 ticks move now forward by 1.5 s. Until a sync the
    // plain device time decides.
    if (Synced()) now += std::chrono::microseconds(TimeDifference() / 10);
    return now >= expiry;
}

DateTime TimeMaster::ActualTime(DateTime t) {
    return Synced() ? t + std::chrono::microseconds(TimeDifference() / 10) : t;
}

engine::Routine TimeMaster::CalculateTimeDifferenceV2(const engine::Clock* clock) {
    if (Synced() || IsWWWSyncing()) co_return;
    // Set before the routine suspends and not cleared on any way out of it, so a caller that tries
    // again every frame sends no second request. Init and Reset clear it.
    isWWWSyncing_.store(true, std::memory_order_release);
    platform::HttpClient* http = platform::Services::Current().http;
    if (!http || !clock) co_return;
    auto request = platform::HttpRequest::Get(timeApiEndpoint());
    request->SetLimits({kFallbackStallSeconds, kFallbackSeconds, kFallbackMaxBodyBytes});
    http->Send(request);
    co_await request;
    // A failed request publishes nothing, so dates go on using the device clock.
    if (!request->ok()) co_return;
    try {
        std::string body = Trimmed(request->text());
        auto parsed = content::ParseDateTime(body);
        if (!parsed || !IsPlausibleNetworkTime(*parsed)) co_return;
        Publish(TicksBetween(*parsed, DeviceNow(*clock)));
        engine::Debug::Log(body);
    } catch (const std::exception&) {
        // A body that cannot be read leaves the device clock in use.
    }
}

}  // namespace binding
