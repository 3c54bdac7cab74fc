#pragma once
// Network time: the offset of the device clock from network time, measured
// once per run, first by one SNTP exchange on a worker thread, and when that
// fails by one HTTP request ("/utc/now" on the time host) on the main loop.
// With it the pairing-code expiry is judged (hasExpired) and dates are shown
// (ActualTime). The offset and the flags are process-wide and published
// safely: the offset is stored before `synced` is released.
//
// The device clock is the engine's clock; nothing here reads the OS clock.
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "content/DateTime.h"
#include "engine/Clock.h"
#include "engine/Routine.h"

namespace binding {

using DateTime = content::DateTime;

class TimeMaster {
public:
    static constexpr int maxNTPAttempts = 1;
    static constexpr int timeout = 5000;  // ms, pause unit between SNTP attempts
    static constexpr int kReceiveTimeoutMs = 3000;
    static constexpr std::size_t kPacketBytes = 48;
    static constexpr std::uint16_t kDefaultNtpPort = 123;
    static constexpr const char* kDefaultNtpServer = "pool.ntp.org";

    // Settings. The NTP server as "HOST" or "HOST:PORT"; false (and nothing
    // changed) for a text that is neither.
    static bool SetNtpServer(std::string_view hostAndPort);
    static std::string ntpServer();
    static std::uint16_t ntpPort();
    // The plain-HTTP time host, such as "http://127.0.0.1:8080"; the request
    // goes to host + "/utc/now". Empty (the default) leaves no fallback.
    static void SetTimeHost(std::string host);
    static std::string timeApiEndpoint();

    static bool Synced() { return synced_.load(std::memory_order_acquire); }
    // Network time minus device time, in 100-nanosecond ticks.
    static std::int64_t TimeDifference() { return timeDifference_.load(std::memory_order_relaxed); }
    static bool NTPSyncFailed() { return failedSyncs_.load(std::memory_order_acquire) > 0; }
    static bool IsWWWSyncing() { return isWWWSyncing_.load(std::memory_order_acquire); }

    // Starts the SNTP measurement on a worker that reads `clock` as the device
    // clock; `clock` must outlive the worker (JoinWorker).
    static void Init(const engine::Clock& clock);
    // now (device time, plus the offset once synced) >= expiry.
    static bool hasExpired(DateTime expiry, const engine::Clock& clock);
    static DateTime ActualTime(DateTime t);
    // The HTTP fallback, at most once per Init.
    static engine::Routine CalculateTimeDifferenceV2(const engine::Clock* clock);

    // Network time outside these bounds is refused from either source: a
    // server cannot move the device's idea of now to where nothing this
    // build shows can be dated (and codes would never, or always, expire).
    static constexpr std::int64_t kEarliestNetworkMillis = 1704067200000;  // 2024-01-01T00:00:00Z
    static constexpr std::int64_t kLatestNetworkMillis = 4859740800000;    // 2124-01-01T00:00:00Z
    static bool IsPlausibleNetworkTime(DateTime t);

    // One SNTP exchange with the configured server; none on any failure.
    // The request carries a random transmit stamp that the reply must echo.
    static std::optional<DateTime> GetNetworkTime();
    // The transmit time of a reply to the request whose transmit stamp was
    // `sent`, when the reply is well formed and plausible: 48 bytes, mode 4
    // (server), leap indicator not 3 (unsynced), stratum 1 to 15, `sent` in
    // its originate field, transmit time not zero and within the bounds above.
    static std::optional<DateTime> ReadReply(std::span<const std::uint8_t> reply, std::uint64_t sent);
    static std::uint32_t SwapEndianness(std::uint32_t x);

    // Waits for the SNTP worker (at teardown, before the clock goes).
    static void JoinWorker();
    // Back to unmeasured with default settings (tests).
    static void Reset();

private:
    static void CalculateTimeDifference(const engine::Clock& clock);
    static void Publish(std::int64_t ticks);

    static std::atomic<bool> synced_;
    static std::atomic<std::int64_t> timeDifference_;
    static std::atomic<int> failedSyncs_;
    static std::atomic<bool> isWWWSyncing_;
};

}  // namespace binding
