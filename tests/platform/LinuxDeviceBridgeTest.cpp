/*
 * Tests the Linux answers to device questions: battery, storage, locale, hardware names, browser,
 * brightness and time. The bridge gets its surroundings through options, so a temporary folder
 * stands in for sysfs, a map for the environment and a recorder for program launches, and the
 * results do not depend on the machine. Two tests do reach the real system: one asks for the space
 * of a real folder, another starts a real program and waits for it. Time comes from a manual clock
 * that moves only when told to.
 */
#include "platform/LinuxDeviceBridge.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/Debug.h"
#include "support/TempDir.h"

using platform::LinuxDeviceBridge;

namespace {

// A sysfs tree in a temporary folder; files are written as the kernel does, with a newline.
class FakeSysfs {
public:
    void Write(const std::string& relative, const std::string& text) {
        const auto path = dir.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string root() const { return dir.str(); }

    testsupport::TempDir dir;
};

// Keeps the argument list of each launch the bridge asks for; clearing succeed makes the launch
// fail with a message.
struct Launches {
    std::vector<std::vector<std::string>> argvs;
    bool succeed = true;
};

LinuxDeviceBridge::Options OptionsFor(const FakeSysfs& sysfs, Launches& launches,
                                      std::map<std::string, std::string> environment = {}) {
    LinuxDeviceBridge::Options options;
    options.dataPath = sysfs.root();
    options.sysfsRoot = sysfs.root();
    // Launches are recorded through a reference, so the recorder has to outlive the bridge; the
    // tests declare it first for that reason.
    options.spawn = [&launches](const std::vector<std::string>& argv, std::string& error) {
        launches.argvs.push_back(argv);
        if (!launches.succeed) error = "cannot start xdg-open: No such file or directory";
        return launches.succeed;
    };
    // The map is captured by copy, because the parameter is gone by the time the bridge calls
    // this.
    options.environment = [environment](const std::string& name) -> std::optional<std::string> {
        const auto it = environment.find(name);
        if (it == environment.end()) return std::nullopt;
        return it->second;
    };
    return options;
}

}  // namespace

TEST(LinuxDeviceBridgeTest, BatteryFromPowerSupplyFolders) {
    using Files = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        Files files;
        float expected;
    };
    // Capacity is a percentage, so 37 gives 0.37; without it the level is now divided by full,
    // such as 25000 / 100000 = 0.25. When no level can be worked out the answer is 0.5, which
    // includes a full value of zero that would otherwise be a division by zero. The limits are not
    // symmetric: 101 is cut to 1.0, but -1 counts as unreadable and gives 0.5. A battery with
    // scope "Device" belongs to a peripheral and is passed over for the next one.
    const std::vector<Case> cases = {
        {"capacity", {{"BAT0/type", "Battery\n"}, {"BAT0/capacity", "37\n"}}, 0.37f},
        {"energy counters", {{"BAT0/type", "Battery\n"}, {"BAT0/energy_now", "25000\n"}, {"BAT0/energy_full", "100000\n"}},
         0.25f},
        {"charge counters", {{"BAT0/type", "Battery\n"}, {"BAT0/charge_now", "3\n"}, {"BAT0/charge_full", "4\n"}}, 0.75f},
        {"full scale zero", {{"BAT0/type", "Battery\n"}, {"BAT0/charge_now", "3\n"}, {"BAT0/charge_full", "0\n"}}, 0.5f},
        {"mains only", {{"AC/type", "Mains\n"}, {"AC/online", "1\n"}}, 0.5f},
        {"unreadable capacity", {{"BAT0/type", "Battery\n"}, {"BAT0/capacity", "n/a\n"}}, 0.5f},
        {"negative capacity", {{"BAT0/type", "Battery\n"}, {"BAT0/capacity", "-1\n"}}, 0.5f},
        {"over full", {{"BAT0/type", "Battery\n"}, {"BAT0/capacity", "101\n"}}, 1.0f},
        {"mouse battery skipped",
         {{"hidpp_battery_0/type", "Battery\n"}, {"hidpp_battery_0/scope", "Device\n"}, {"hidpp_battery_0/capacity", "90\n"},
          {"BAT1/type", "Battery\n"}, {"BAT1/capacity", "40\n"}},
         0.40f},
        {"absent battery skipped",
         {{"BAT0/type", "Battery\n"}, {"BAT0/present", "0\n"}, {"BAT1/type", "Battery\n"}, {"BAT1/capacity", "60\n"}},
         0.60f},
        {"no power supply folder", {}, 0.5f},
    };
    engine::ManualClock clock;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case keeps the batteries of one from showing up in the next.
        FakeSysfs sysfs;
        for (const auto& [file, text] : c.files) sysfs.Write("class/power_supply/" + file, text);
        Launches launches;
        LinuxDeviceBridge bridge(clock, OptionsFor(sysfs, launches));
        EXPECT_FLOAT_EQ(bridge.GetBatteryLevel(), c.expected);
    }
}

TEST(LinuxDeviceBridgeTest, StorageInWholeMegabytesWithoutOverflow) {
    struct statvfs stats {};
    // 1572864 blocks of 4096 bytes are 6442450944 bytes, more than 32 bits can hold, so the
    // product must be formed in 64 bits. Divided by 1048576 it is 6144 MB; using f_bsize as the
    // unit would give 16 times as much.
    stats.f_bavail = 1572864;
    stats.f_blocks = 4 * 1572864;
    stats.f_frsize = 4096;
    stats.f_bsize = 65536;  // the preferred I/O size, not the unit of the counts
    auto space = LinuxDeviceBridge::SpaceFromStatvfs(stats);
    EXPECT_EQ(space.freeBytes, 6442450944u);
    EXPECT_EQ(space.FreeMB(), 6144);
    EXPECT_EQ(space.TotalMB(), 4 * 6144);

    stats.f_frsize = 0;  // some file systems leave it unset
    stats.f_bsize = 4096;
    // With f_frsize at zero the block size is taken from f_bsize, giving the same 6144 MB.
    EXPECT_EQ(LinuxDeviceBridge::SpaceFromStatvfs(stats).FreeMB(), 6144);

    // The real call on the data folder, and on a path that does not exist.
    FakeSysfs folder;
    Launches launches;
    engine::ManualClock clock;
    LinuxDeviceBridge bridge(clock, OptionsFor(folder, launches));
    const auto real = bridge.GetStorageSpace(folder.root());
    ASSERT_TRUE(real);
    // Free space can be zero on a full disk, so only the total has to be positive.
    EXPECT_GT(real->totalBytes, 0u);
    EXPECT_LE(real->freeBytes, real->totalBytes);
    ASSERT_TRUE(bridge.GetAvailableCapcity());
    EXPECT_EQ(*bridge.GetAvailableCapcity(), bridge.GetStorageSpace(folder.root())->FreeMB());
    EXPECT_FALSE(bridge.GetStorageSpace(folder.root() + "/missing/deeper"));
}

TEST(LinuxDeviceBridgeTest, LocaleNamesFromTheEnvironment) {
    // The encoding after the dot and the modifier after @ are dropped, and case is normalised:
    // EN_us.utf8 becomes en-US. A region is two letters or three digits as in es_419, so en_USA is
    // refused, as are a one-letter language and an empty region. C and POSIX name no language and
    // give no value.
    const std::vector<std::pair<std::string, std::optional<std::string>>> names = {
        {"fr_CA.UTF-8", "fr-CA"}, {"en_US", "en-US"},   {"de_DE@euro", "de-DE"}, {"EN_us.utf8", "en-US"},
        {"es_419.UTF-8", "es-419"}, {"de", "de"},      {"ast_ES", "ast-ES"},    {"C", std::nullopt},
        {"C.UTF-8", std::nullopt}, {"POSIX", std::nullopt}, {"", std::nullopt}, {"e_US", std::nullopt},
        {"en_USA", std::nullopt},  {"12_34", std::nullopt}, {"en_", std::nullopt},
    };
    for (const auto& [value, expected] : names) {
        EXPECT_EQ(LinuxDeviceBridge::LocaleFromPosix(value), expected) << value;
    }

    struct Case {
        std::map<std::string, std::string> environment;
        std::string expected;
    };
    // LC_ALL goes before LC_MESSAGES, and that before LANG. When none of them gives a usable name
    // the answer is en-US.
    const std::vector<Case> cases = {
        {{{"LANG", "fr_CA.UTF-8"}}, "fr-CA"},
        {{{"LC_ALL", "de_AT.UTF-8"}, {"LC_MESSAGES", "it_IT"}, {"LANG", "fr_CA.UTF-8"}}, "de-AT"},
        {{{"LC_MESSAGES", "it_IT"}, {"LANG", "fr_CA.UTF-8"}}, "it-IT"},
        {{{"LC_ALL", ""}, {"LANG", "pt_BR"}}, "pt-BR"},  // empty counts as unset
        {{{"LANG", "C.UTF-8"}}, "en-US"},
        {{}, "en-US"},
    };
    engine::ManualClock clock;
    FakeSysfs sysfs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Launches launches;
        LinuxDeviceBridge bridge(clock, OptionsFor(sysfs, launches, c.environment));
        EXPECT_EQ(bridge.GetLocale(), c.expected);
    }
}

TEST(LinuxDeviceBridgeTest, BuildInformationFromFirmwareTables) {
    engine::ManualClock clock;
    Launches launches;
    FakeSysfs pc;
    pc.Write("class/dmi/id/product_name", "ThinkPad X1 Carbon\n");
    // The space before the newline has to be trimmed as well, so the name comes out as "LENOVO".
    pc.Write("class/dmi/id/sys_vendor", "LENOVO \n");
    pc.Write("class/dmi/id/board_name", "20XW\n");
    LinuxDeviceBridge pcBridge(clock, OptionsFor(pc, launches));
    EXPECT_EQ(pcBridge.GetBuildModel(), "ThinkPad X1 Carbon");
    EXPECT_EQ(pcBridge.GetBuildManufacturer(), "LENOVO");
    EXPECT_EQ(pcBridge.GetBuildDevice(), "20XW");

    FakeSysfs board;  // no DMI; the device tree names the model, NUL-terminated
    // The NUL is appended to a std::string on purpose: inside a plain literal it would end the
    // text and never reach the file. The bridge must strip it, or the comparison below would fail
    // on a 23rd character.
    board.Write("firmware/devicetree/base/model", std::string("Raspberry Pi 4 Model B", 22) + '\0');
    LinuxDeviceBridge boardBridge(clock, OptionsFor(board, launches));
    EXPECT_EQ(boardBridge.GetBuildModel(), "Raspberry Pi 4 Model B");
    // Nothing in this tree names a maker or a board, so both fall back to "unknown".
    EXPECT_EQ(boardBridge.GetBuildManufacturer(), "unknown");
    EXPECT_EQ(boardBridge.GetBuildDevice(), "unknown");
}

TEST(LinuxDeviceBridgeTest, BrowserOpensOnlyWebAddressesAsOneArgument) {
    // An address must begin with http or https in any case, name a host, and contain no space or
    // line break. Because the scheme has to come first, text starting with "--help" is never
    // handed to the program, where it could be taken for an option.
    const std::vector<std::pair<std::string, bool>> urls = {
        {"https://example.com/spot?id=1&x=a;b", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/Path", true},
        {"https://example.com/$(reboot);`id`|x&y", true},  // harmless: never seen by a shell
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"mailto:a@b.c", false},
        {"https:///nohost", false},
        {"http://", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nsecond line", false},
        {" https://example.com", false},
        {"--help https://example.com", false},
        {"", false},
    };
    engine::ManualClock clock;
    FakeSysfs sysfs;
    for (const auto& [url, opens] : urls) {
        SCOPED_TRACE(url);
        engine::ScopedLogCapture log;
        Launches launches;
        LinuxDeviceBridge bridge(clock, OptionsFor(sysfs, launches));
        EXPECT_EQ(bridge.OpenNativeBrowser(url), opens);
        // The request is logged whether or not it is accepted; a refusal adds exactly one warning.
        EXPECT_TRUE(log->Contains(engine::LogLevel::Log, "OpenNativeBrowser: " + url));
        if (opens) {
            ASSERT_EQ(launches.argvs.size(), 1u);
            // The address is one argument and arrives unchanged, including its capitals.
            EXPECT_EQ(launches.argvs[0], (std::vector<std::string>{"xdg-open", url}));
            EXPECT_EQ(log->Count(engine::LogLevel::Warning), 0u);
        } else {
            EXPECT_TRUE(launches.argvs.empty());
            EXPECT_EQ(log->Count(engine::LogLevel::Warning), 1u);
        }
    }

    engine::ScopedLogCapture log;
    Launches failing;
    failing.succeed = false;
    LinuxDeviceBridge bridge(clock, OptionsFor(sysfs, failing));
    // The address itself is fine here, so false comes from the failed launch, whose message ends
    // up in the warning.
    EXPECT_FALSE(bridge.OpenNativeBrowser("https://example.com"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "cannot start xdg-open"));
}

TEST(LinuxDeviceBridgeTest, StartedProgramsGetTheirArgumentsUnsplit) {
    // `test A = B` exits 0 only when the two texts arrive whole and equal.
    const std::string tricky = "a b;c $(false) 'd' \"e\" | f";
    pid_t pid = 0;
    std::string error;
    ASSERT_TRUE(LinuxDeviceBridge::StartProgram({"test", tricky, "=", tricky}, pid, error)) << error;
    int status = 0;
    // The started program is a child of this process, so the caller has to wait for it; otherwise
    // it would stay behind as a zombie.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit code has a meaning only after a normal exit, so this is checked first and stops the
    // test.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // A program that does not exist is reported by the call itself, not by a later exit status,
    // and the message names it.
    EXPECT_FALSE(LinuxDeviceBridge::StartProgram({"zirko-no-such-program"}, pid, error));
    EXPECT_NE(error.find("zirko-no-such-program"), std::string::npos) << error;
    EXPECT_FALSE(LinuxDeviceBridge::StartProgram({}, pid, error));
}

TEST(LinuxDeviceBridgeTest, BrightnessIsClampedAndTimeComesFromTheClock) {
    engine::ManualClock clock(1700000000123);
    FakeSysfs sysfs;
    Launches launches;
    LinuxDeviceBridge bridge(clock, OptionsFor(sysfs, launches));
    EXPECT_FLOAT_EQ(bridge.GetScreenBrightness(), 1.0f);
    // The steps run in order on one bridge. Values are clamped to 0 through 1, and NaN needs its
    // own handling: it compares false with everything, so clamping by comparison alone could let
    // it through.
    const std::vector<std::pair<float, float>> steps = {
        {0.8f, 0.8f}, {-0.5f, 0.0f}, {3.0f, 1.0f}, {std::nanf(""), 1.0f}, {0.25f, 0.25f}};
    for (const auto& [set, expected] : steps) {
        bridge.SetScreenBrightness(set);
        EXPECT_FLOAT_EQ(bridge.GetScreenBrightness(), expected) << set;
    }

    EXPECT_EQ(bridge.GetJSTimestamp(), 1700000000123.0);
    // The clock advances in seconds while the timestamp is in milliseconds, so 1.5 adds 1500 and
    // 1700000000123 becomes 1700000001623. Both are far below 2 to the power 53, so a double holds
    // them exactly.
    clock.Advance(1.5);
    EXPECT_EQ(bridge.GetJSTimestamp(), 1700000001623.0);
}
