/*
 * Answers questions about the machine from statvfs, uname, sysfs and environment variables, and
 * opens URLs through a separate program. The constructor fills in the spawn and environment hooks
 * the caller left empty, so later methods call them without a check. Sysfs values pass through one
 * reader that returns an empty string on failure, which its callers treat as a missing attribute.
 * The default spawn hook keeps the process ids of started children in a shared list, which is
 * cleaned up before each launch and again on destruction.
 */
#include "platform/LinuxDeviceBridge.h"

#include <signal.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#include "engine/Debug.h"

namespace platform {

// Browsers started through xdg-open, waited for without blocking so none is left a zombie.
struct LinuxDeviceBridge::Children {
    std::mutex mutex;
    std::vector<pid_t> pids;

    // With WNOHANG, waitpid returns 0 while a child still runs, so that entry stays for a later
    // call. The call never blocks.
    void Reap() {
        std::lock_guard lock(mutex);
        std::erase_if(pids, [](pid_t pid) {
            int status = 0;
            return ::waitpid(pid, &status, WNOHANG) != 0;  // exited, or not ours any more
        });
    }
    void Add(pid_t pid) {
        std::lock_guard lock(mutex);
        pids.push_back(pid);
    }
};

namespace {

std::string Trim(std::string text) {
    // NUL counts as blank because device tree strings end with one.
    const auto keep = [](char c) { return c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\0'; };
    const auto first = std::find_if(text.begin(), text.end(), keep);
    // base() points one past the last kept character, so " 85\n" gives "85". For text that is all
    // blank, first is the end and last the beginning, and the comparison below yields an empty
    // string.
    const auto last = std::find_if(text.rbegin(), text.rend(), keep).base();
    return first < last ? std::string(first, last) : std::string();
}

std::optional<std::int64_t> ParseInteger(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text has to be a number: "85" converts, while "85%" stops before the end and is
    // refused.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

bool LinuxDeviceBridge::StartProgram(const std::vector<std::string>& argv, pid_t& pid, std::string& error) {
    if (argv.empty()) {
        error = "nothing to start";
        return false;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow the strings in argv, which stay alive until posix_spawnp returns.
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));  // exec never writes them
    // The argument list must end with a null pointer, which is the extra slot reserved above.
    args.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    // A child otherwise inherits the signal mask of the calling thread, including whatever that
    // thread blocks.
    posix_spawnattr_setsigmask(&attr, &noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);  // the app may ignore it; the browser should not inherit that
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // The mask and the default set take effect only when their flags are set here.
    posix_spawnattr_setflags(&attr, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    const int rc = ::posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    // posix_spawnp returns the error number itself, so the message is built from rc and not from
    // errno.
    if (rc != 0) {
        error = "cannot start " + argv[0] + ": " + std::error_code(rc, std::generic_category()).message();
        return false;
    }
    return true;
}

LinuxDeviceBridge::LinuxDeviceBridge(const engine::Clock& clock, Options options)
    : clock_(clock), options_(std::move(options)), children_(std::make_shared<Children>()) {
    if (!options_.spawn) {
        // Captures the shared list and not `this`, so a copy of the function stays valid apart
        // from the bridge. Reaping first keeps ended children from piling up between launches.
        options_.spawn = [children = children_](const std::vector<std::string>& argv, std::string& error) {
            children->Reap();
            pid_t pid = 0;
            if (!StartProgram(argv, pid, error)) return false;
            children->Add(pid);
            return true;
        };
    }
    if (!options_.environment) {
        options_.environment = [](const std::string& name) -> std::optional<std::string> {
            const char* value = std::getenv(name.c_str());
            if (value == nullptr) return std::nullopt;
            // Copied at once, because a later change to the environment may invalidate the pointer
            // from getenv.
            return std::string(value);
        };
    }
}

// Collects children that have already ended; one still running is neither waited for nor stopped.
LinuxDeviceBridge::~LinuxDeviceBridge() { children_->Reap(); }

StorageSpace LinuxDeviceBridge::SpaceFromStatvfs(const struct statvfs& stats) {
    // statvfs counts blocks in units of f_frsize; f_bsize stands in when a file system reports
    // zero there.
    const std::uint64_t unit = stats.f_frsize != 0 ? stats.f_frsize : stats.f_bsize;
    StorageSpace space;
    // f_bavail is what unprivileged processes may use, leaving out blocks reserved for root.
    // Widening before the multiplication keeps it in 64 bits: 1000 blocks of 4096 bytes give
    // 4096000.
    space.freeBytes = static_cast<std::uint64_t>(stats.f_bavail) * unit;
    space.totalBytes = static_cast<std::uint64_t>(stats.f_blocks) * unit;
    return space;
}

std::optional<StorageSpace> LinuxDeviceBridge::GetStorageSpace(const std::string& path) const {
    struct statvfs stats {};
    if (::statvfs(path.c_str(), &stats) != 0) return std::nullopt;
    return SpaceFromStatvfs(stats);
}

std::optional<std::int64_t> LinuxDeviceBridge::GetAvailableCapcity() const {
    const auto space = GetStorageSpace(options_.dataPath);
    // A failed query stays empty, so it cannot be mistaken for a full disk.
    if (!space) return std::nullopt;
    return space->FreeMB();
}

std::string LinuxDeviceBridge::ReadSysfs(const std::string& relative) const {
    std::ifstream in(options_.sysfsRoot + "/" + relative, std::ios::binary);
    if (!in) return {};
    std::string text(4096, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer puts the stream in a failed state, yet gcount still holds the
    // bytes read. Cutting to it removes the unused filler; anything past 4096 bytes is not read.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return Trim(std::move(text));
}

float LinuxDeviceBridge::GetBatteryLevel() const {
    try {
        namespace fs = std::filesystem;
        std::error_code ec;
        std::vector<std::string> supplies;
        // A missing folder sets ec instead of throwing, so the loop ends at once and the fallback
        // below applies.
        for (fs::directory_iterator it(options_.sysfsRoot + "/class/power_supply", ec), end; !ec && it != end;
             it.increment(ec)) {
            supplies.push_back(it->path().filename().string());
        }
        // Directory order is unspecified; sorting makes the choice repeatable, with BAT0 before
        // BAT1.
        std::sort(supplies.begin(), supplies.end());
        for (const auto& name : supplies) {
            const std::string dir = "class/power_supply/" + name + "/";
            if (ReadSysfs(dir + "type") != "Battery") continue;
            if (ReadSysfs(dir + "scope") == "Device") continue;  // a mouse or headset, not this machine
            if (ReadSysfs(dir + "present") == "0") continue;
            // The first battery with a usable reading decides the result; several batteries are
            // not combined. The capacity file holds a percentage, hence the full value of 100.
            if (const auto capacity = ParseInteger(ReadSysfs(dir + "capacity"))) return BatteryFraction(*capacity, 100);
            // Some drivers report energy and others charge. Both values must come from the same
            // kind, so that their units cancel out in the fraction.
            for (const char* kind : {"energy", "charge"}) {
                const auto now = ParseInteger(ReadSysfs(dir + kind + "_now"));
                const auto full = ParseInteger(ReadSysfs(dir + kind + "_full"));
                if (now && full) return BatteryFraction(*now, *full);
            }
        }
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("GetBatteryLevel: ") + e.what());
    }
    // Half full is the answer when no battery gives a reading, and also after an exception.
    return 0.5f;
}

std::string LinuxDeviceBridge::GetOSName() const {
    struct utsname names {};
    return ::uname(&names) == 0 ? std::string(names.sysname) : kUnknown;
}

std::string LinuxDeviceBridge::GetOSRelease() const {
    struct utsname names {};
    return ::uname(&names) == 0 ? std::string(names.release) : kUnknown;
}

std::string LinuxDeviceBridge::DmiField(const char* name) const {
    std::string value = ReadSysfs(std::string("class/dmi/id/") + name);
    return value.empty() ? kUnknown : value;
}

std::string LinuxDeviceBridge::GetBuildDevice() const { return DmiField("board_name"); }

std::string LinuxDeviceBridge::GetBuildModel() const {
    std::string model = ReadSysfs("class/dmi/id/product_name");
    if (model.empty()) model = ReadSysfs("firmware/devicetree/base/model");  // boards without DMI
    return model.empty() ? kUnknown : model;
}

std::string LinuxDeviceBridge::GetBuildManufacturer() const { return DmiField("sys_vendor"); }

std::optional<std::string> LinuxDeviceBridge::LocaleFromPosix(std::string_view value) {
    // Drops the encoding and modifier first, so "de_DE@euro" becomes "de_DE" and "C.UTF-8" is
    // caught by the "C" test below.
    value = value.substr(0, value.find_first_of(".@"));
    if (value.empty() || value == "C" || value == "POSIX") return std::nullopt;
    const std::size_t split = value.find_first_of("_-");
    const std::string_view language = value.substr(0, split);
    const std::string_view country = split == std::string_view::npos ? std::string_view() : value.substr(split + 1);

    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // Letters are tested as plain ASCII, so the outcome does not depend on the process locale.
    if (language.size() < 2 || language.size() > 3 || !std::all_of(language.begin(), language.end(), isLetter)) {
        return std::nullopt;
    }
    std::string result;
    for (char c : language) result += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (split == std::string_view::npos) return result;
    // A region is two letters or three digits: "EN_us" gives "en-US" and "es_419" gives "es-419".
    // Longer tails such as "Hant_TW" make the whole name unusable.
    const bool letters = country.size() == 2 && std::all_of(country.begin(), country.end(), isLetter);
    const bool region = country.size() == 3 && std::all_of(country.begin(), country.end(), isDigit);
    if (!letters && !region) return std::nullopt;
    result += '-';
    for (char c : country) result += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return result;
}

std::string LinuxDeviceBridge::GetLocale() const {
    // The first set variable decides, as for the C library's message locale.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const auto value = options_.environment(name);
        // A variable set to an empty string counts as unset, and the next one is tried.
        if (!value || value->empty()) continue;
        // A set value that is no locale name ends the search too: LC_ALL=C gives "en-US" even when
        // LANG names another language.
        return LocaleFromPosix(*value).value_or(kDefaultLocale);
    }
    return kDefaultLocale;
}

// A double holds whole milliseconds exactly up to 2^53, far beyond present-day timestamps.
double LinuxDeviceBridge::GetJSTimestamp() const { return static_cast<double>(clock_.UtcMilliseconds()); }

bool LinuxDeviceBridge::LaunchBrowser(const std::string& url) {
    std::string error;
    // The URL is one argument of its own, so spaces or shell characters in it are not split or
    // expanded. True means that the program started, not that a page opened.
    if (options_.spawn({"xdg-open", url}, error)) return true;
    engine::Debug::LogWarning("OpenNativeBrowser: " + error);
    return false;
}

}  // namespace platform
