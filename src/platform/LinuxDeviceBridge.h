#pragma once
// The device bridge on Linux: statvfs for storage, /sys/class/power_supply for
// the battery, uname and /sys/class/dmi for build information, the locale from
// the environment, the browser through xdg-open started with an argument
// vector (never a shell). The sysfs root, the environment and the way a
// program is started can be replaced for tests.
#include <sys/statvfs.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "platform/DeviceBridge.h"

namespace platform {

class LinuxDeviceBridge final : public DeviceBridge {
public:
    // Starts argv[0] (looked up in PATH) with `argv`; false with `error` set when it could not start.
    using SpawnFunction = std::function<bool(const std::vector<std::string>& argv, std::string& error)>;
    using EnvironmentFunction = std::function<std::optional<std::string>(const std::string& name)>;

    struct Options {
        std::string dataPath{};           // the persistent data folder
        std::string sysfsRoot = "/sys";
        SpawnFunction spawn{};            // empty: posix_spawnp, children reaped
        EnvironmentFunction environment{};  // empty: the process environment
    };

    LinuxDeviceBridge(const engine::Clock& clock, Options options);
    ~LinuxDeviceBridge() override;
    LinuxDeviceBridge(const LinuxDeviceBridge&) = delete;
    LinuxDeviceBridge& operator=(const LinuxDeviceBridge&) = delete;

    std::optional<StorageSpace> GetStorageSpace(const std::string& path) const override;
    std::optional<std::int64_t> GetAvailableCapcity() const override;
    float GetBatteryLevel() const override;
    std::string GetOSName() const override;
    std::string GetOSRelease() const override;
    std::string GetBuildDevice() const override;
    std::string GetBuildModel() const override;
    std::string GetBuildManufacturer() const override;
    std::string GetLocale() const override;
    double GetJSTimestamp() const override;

    // Free and total bytes in 64 bits from the statistics of a file system.
    static StorageSpace SpaceFromStatvfs(const struct statvfs& stats);
    // "fr_CA.UTF-8" gives "fr-CA", "de" gives "de"; empty for "C", "POSIX" and what is not a locale name.
    static std::optional<std::string> LocaleFromPosix(std::string_view value);

    // Starts argv[0], looked up in PATH, with `argv` as it is: no shell, SIGPIPE at its
    // default and no signal blocked in the child. The caller waits for `pid`.
    static bool StartProgram(const std::vector<std::string>& argv, pid_t& pid, std::string& error);

    static constexpr const char* kUnknown = "unknown";
    static constexpr const char* kDefaultLocale = "en-US";

protected:
    bool LaunchBrowser(const std::string& url) override;

private:
    struct Children;

    std::string ReadSysfs(const std::string& relative) const;
    std::string DmiField(const char* name) const;

    const engine::Clock& clock_;
    Options options_;
    std::shared_ptr<Children> children_;
};

}  // namespace platform
