#pragma once
// The device services the app used to reach through the phone's Java classes:
// window brightness, storage, battery, build and locale information, the web
// browser and a wall-clock time stamp. One Linux backend and one fake.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct StorageSpace {
    static constexpr std::uint64_t kBytesPerMB = 1048576;

    std::uint64_t freeBytes = 0;  // available to the app, not counting blocks kept for root
    std::uint64_t totalBytes = 0;

    std::int64_t FreeMB() const { return static_cast<std::int64_t>(freeBytes / kBytesPerMB); }
    std::int64_t TotalMB() const { return static_cast<std::int64_t>(totalBytes / kBytesPerMB); }
};

class DeviceBridge {
public:
    virtual ~DeviceBridge() = default;

    // Window brightness 0..1 held for the display: clamped, NaN ignored; 1 until set.
    void SetScreenBrightness(float brightness);
    float GetScreenBrightness() const { return brightness_.load(); }

    virtual std::optional<StorageSpace> GetStorageSpace(const std::string& path) const = 0;
    // Whole MB free in the persistent data folder; empty when it cannot be read.
    virtual std::optional<std::int64_t> GetAvailableCapcity() const = 0;
    // Charge 0..1; 0.5 when unknown. Never fails.
    virtual float GetBatteryLevel() const = 0;
    virtual std::string GetOSName() const = 0;
    virtual std::string GetOSRelease() const = 0;
    virtual std::string GetBuildDevice() const = 0;
    virtual std::string GetBuildModel() const = 0;
    virtual std::string GetBuildManufacturer() const = 0;
    // Language + "-" + country, as "en-US".
    virtual std::string GetLocale() const = 0;
    // Whole milliseconds since 1970-01-01 UTC. Safe from any thread.
    virtual double GetJSTimestamp() const = 0;

    // Logs "OpenNativeBrowser: " + url, then shows an http or https address in the
    // browser; anything else is refused with a warning. True when the browser was started.
    bool OpenNativeBrowser(const std::string& url);

    // An absolute http or https address with a host and no control characters or blanks.
    static bool IsBrowsableUrl(std::string_view url);
    // "level / scale" as a float, at most 1; 0.5 when either is unknown (negative) or the scale is 0.
    static float BatteryFraction(std::int64_t level, std::int64_t scale);

protected:
    // Starts the browser with `url`, already checked; false when it could not be started.
    virtual bool LaunchBrowser(const std::string& url) = 0;

private:
    std::atomic<float> brightness_{1.0f};
};

}  // namespace platform
