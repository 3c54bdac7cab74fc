// The save loop killed at random moments: after every kill each file loads as
// one whole save (the last one known done, or one begun after it), and the
// data folder holds nothing a later start does not clean up.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "SaveVersion.h"
#include "binding/DeviceRecordImage.h"
#include "binding/TokenVault.h"
#include "content/FPRCacheManager.h"
#include "content/Serializer.h"
#include "engine/Debug.h"
#include "platform/AtomicFile.h"
#include "platform/JsonText.h"
#include "support/TempDir.h"

// Passed to posix_spawn so that the child gets this process's environment; POSIX leaves the
// declaration to the program.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using hardening::VersionOfRecord;

// One run of the save loop, its input and output on pipes.
class SaveLoop {
public:
    // Starts the child with its standard input and output on two pipes. The parent keeps the write
    // end of the first and the read end of the second.
    SaveLoop(const std::string& folder, std::int64_t firstVersion) {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // The child must not keep the parent's ends: holding the write end of its own input, it
        // would never see that input end after CloseInput.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string first = std::to_string(firstVersion);
        std::string program = ZIRKO_SAVE_LOOP;
        char* args[] = {program.data(), const_cast<char*>(folder.c_str()), const_cast<char*>(first.c_str()), nullptr};
        // Returns an error number instead of setting errno. It is checked only after the
        // descriptors have been sorted out.
        const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, args, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        // The parent has closed its copies of the child's ends by now. If it still held the write
        // end of the output, ReadLine would block after the child's death instead of reaching the
        // end.
        input_ = in[1];
        output_ = out[0];
        if (spawned != 0) throw std::runtime_error("cannot start " + program);
    }
    // Both pipes close before the wait, or it could last forever: a loop waiting for its go byte
    // sees the input end and returns, and one already saving ends at its next write to the closed
    // output. After an earlier Wait there is nothing left to reap.
    ~SaveLoop() {
        if (input_ >= 0) ::close(input_);
        ::close(output_);
        if (pid_ > 0) Wait();
    }

    // The next line, empty once the loop is gone.
    std::string ReadLine() {
        std::string line;
        char c = 0;
        // Reads byte by byte, so nothing beyond the newline is taken from the pipe and lost to the
        // next call. Blocks until a line or the end arrives.
        while (::read(output_, &c, 1) == 1) {
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }
    void Go() {
        const char go = 'g';
        if (::write(input_, &go, 1) != 1) throw std::runtime_error("the save loop is gone");
    }
    // Without a go byte, the loop's read returns nothing and it exits with 0. The -1 keeps the
    // destructor from closing the descriptor again.
    void CloseInput() {
        ::close(input_);
        input_ = -1;
    }
    // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up. Call this before
    // Wait, which resets the pid to -1, a value that kill takes as every process it may signal.
    void Kill() { ::kill(pid_, SIGKILL); }
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

// The range a file's version may lie in. The gap can exceed one, because several rounds in a row
// may be killed after a begin and before its done.
struct Versions {
    std::optional<std::int64_t> done;  // the last save all three files hold
    std::int64_t begun = -1;           // the last save handed to the writers
};

// Names are relative to the folder and include subfolders, as in "keystore/device_token.key";
// directories themselves are left out.
std::set<std::string> FolderEntries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), folder).string());
    }
    return names;
}

class KillDuringSaveTest : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return data.file(name); }

    // What a start of the app finds: only the three files and the token key
    // (a key's temporary only while there is no key: the next key write
    // removes it).
    void ExpectCleanStart() const {
        const std::set<std::string> allowed = {"vrcss.dat", "backup_binding.bak", "fpr_cache.idx",
                                               "keystore/device_token.key"};
        const bool hasKey = fs::exists(binding::TokenVault::KeyPathFor(data.str()));
        for (const std::string& name : FolderEntries(data.path())) {
            const std::string keyName = "keystore/device_token.key";
            // IsTempOf is given a bare file name, so the "keystore/" prefix is cut off first.
            if (!hasKey && name.starts_with("keystore/") &&
                platform::AtomicFile::IsTempOf(keyName, name.substr(std::string("keystore/").size()))) {
                continue;
            }
            EXPECT_TRUE(allowed.contains(name)) << "left behind: " << name;
        }
    }

    // Each file is missing only before the first save is done, and otherwise
    // holds one whole save between the last done and the last begun.
    void ExpectWholeSaves(const Versions& v) {
        // No version means the content could not be read as one save. With done at 4 and begun at
        // 5, both 4 and 5 pass, because the kill may land before or after the new file takes its
        // place.
        auto inRange = [&](std::optional<std::int64_t> found, const char* file) {
            if (!found) {
                ADD_FAILURE() << file << " is torn or mixed";
                return;
            }
            EXPECT_GE(*found, v.done.value_or(0)) << file;
            EXPECT_LE(*found, v.begun) << file;
        };
        binding::TokenVault vault(binding::TokenVault::KeyPathFor(data.str()));

        engine::ScopedLogCapture log;  // a damaged record file would warn
        // An empty result can mean a missing or a damaged file. The log tells them apart: missing
        // is allowed until a first save is done, and a warning fails the check either way.
        if (auto image = content::Zirko::Serializer::Load<binding::DeviceRecordImage>(File("vrcss.dat"))) {
            inRange(VersionOfRecord(*image->ToRecord(vault)), "the device record");
        } else {
            EXPECT_FALSE(v.done) << "the device record is gone";
            EXPECT_EQ(log->Count(engine::LogLevel::Warning), 0u) << "the device record is damaged";
        }

        platform::FileRead backup = platform::AtomicFile::Read(File("backup_binding.bak"));
        if (backup) {
            auto json = platform::JsonText::Parse(backup.bytes, platform::JsonDuplicateKeys::KeepFirst);
            std::string error;
            // Bad JSON and a bad image both end as no version, which inRange reports as torn,
            // unlike a missing file.
            auto image = json ? binding::DeviceRecordImage::FromJson(*json, error) : std::nullopt;
            inRange(image ? VersionOfRecord(*image->ToRecord(vault)) : std::nullopt, "the backup");
        } else {
            EXPECT_FALSE(v.done) << "the backup is gone";
        }

        platform::FileRead index = platform::AtomicFile::Read(File("fpr_cache.idx"));
        if (index) {
            content::FPRCache cache;
            std::string error;
            std::optional<std::int64_t> last;
            // The newest entry is at the back of the queue. Its version is found by building the
            // entry for each allowed version and comparing, so one outside the range counts as no
            // match.
            if (content::FPRCache::FromJson(index.bytes, cache, error) && !cache.fprDeleteArrayQueue.empty()) {
                for (std::int64_t n = v.done.value_or(0); n <= v.begun; ++n) {
                    if (cache.fprDeleteArrayQueue.back() == hardening::CacheEntryOfVersion(n)) last = n;
                }
                if (!last && v.done && cache.fprDeleteArrayQueue.back() == hardening::CacheEntryOfVersion(*v.done))
                    last = *v.done;
            }
            if (!last) ADD_FAILURE() << "the cache index is torn or out of range: " << index.bytes.substr(0, 200);
        } else {
            EXPECT_FALSE(v.done) << "the cache index is gone";
        }
    }

    testsupport::TempDir data;
};

TEST_F(KillDuringSaveTest, EveryFileIsOneWholeSaveAfterEachKill) {
    std::uint64_t seed = std::random_device{}();
    // A fixed seed repeats the sequence of delays, but not the exact point in a save where each
    // kill lands.
    if (const char* fixed = std::getenv("ZIRKO_KILL_SEED")) seed = std::strtoull(fixed, nullptr, 10);
    std::cout << "kill test seed " << seed << " (ZIRKO_KILL_SEED repeats it)\n";
    RecordProperty("seed", std::to_string(seed));
    std::mt19937_64 random(seed);
    // The moments span a start, the first saves and saves well under way.
    std::uniform_int_distribution<int> delayMicros(0, 12000);

    Versions versions;
    int killedMidWrite = 0;
    constexpr int kRounds = 100;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        // The folder is kept from round to round and numbering continues after the last version
        // begun, so no number is used for two saves. The first round starts at -1 + 1 = 0.
        SaveLoop loop(data.str(), versions.begun + 1);
        ASSERT_EQ(loop.ReadLine(), "ready");
        // The loop has cleaned up and now waits for its go byte, so the folder holds still while
        // it is checked.
        ExpectCleanStart();
        loop.Go();
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        loop.Kill();
        const int status = loop.Wait();
        // An exit or a crash of the loop's own would otherwise pass for a kill.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save loop ended by itself";
        // The pipe keeps what the child wrote before it died, so its progress can be read after
        // the wait, up to the empty line that marks the end.
        for (std::string line = loop.ReadLine(); !line.empty(); line = loop.ReadLine()) {
            std::istringstream words(line);
            std::string word;
            std::int64_t n = 0;
            words >> word >> n;
            if (word == "begin") versions.begun = n;
            if (word == "done") versions.done = n;
        }
        for (const std::string& name : FolderEntries(data.path())) {
            // Counted for the report alone; the next start has to remove these files.
            if (name.ends_with(".tmp")) ++killedMidWrite;
        }
        ExpectWholeSaves(versions);
        if (HasFatalFailure()) return;
    }
    // Versions count from 0, so a last done of 41 prints as 42, and none at all prints as 0.
    std::cout << "saves done " << versions.done.value_or(-1) + 1 << ", temporaries left by kills " << killedMidWrite
              << "\n";
    EXPECT_TRUE(versions.done) << "no save ever finished: the kills came too early to test anything";

    // A last start cleans up after the last kill.
    SaveLoop last(data.str(), versions.begun + 1);
    ASSERT_EQ(last.ReadLine(), "ready");
    ExpectCleanStart();
    last.CloseInput();
    // A raw wait status of 0 means a normal exit with code 0.
    EXPECT_EQ(last.Wait(), 0);
}

}  // namespace
