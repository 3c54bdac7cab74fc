#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "support/TempDir.h"

using platform::AtomicFile;
using platform::FileRead;

namespace fs = std::filesystem;

namespace {

std::string Slurp(const std::string& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// Lowers the process's file-size limit, so a write past it fails the way a
// full disk does; restored on exit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

}  // namespace

TEST(AtomicFileTest, WritesAndReadsBytesWhole) {
    testsupport::TempDir dir;
    const std::string path = dir.file("fpr_cache.idx");
    const std::string binary("\x00\x01\xff text\n\x00", 10);
    ASSERT_TRUE(AtomicFile::Write(path, binary));
    FileRead read = AtomicFile::Read(path);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.bytes, binary);

    // A shorter write leaves nothing of the longer one behind.
    ASSERT_TRUE(AtomicFile::Write(path, "{}"));
    EXPECT_EQ(AtomicFile::Read(path).bytes, "{}");
    ASSERT_TRUE(AtomicFile::Write(path, ""));
    read = AtomicFile::Read(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.bytes, "");
    EXPECT_FALSE(fs::exists(AtomicFile::TempPathFor(path)));
}

TEST(AtomicFileTest, ReadTellsMissingFromUnreadable) {
    testsupport::TempDir dir;
    EXPECT_EQ(AtomicFile::Read(dir.file("none")).status, FileRead::Status::Missing);
    FileRead folder = AtomicFile::Read(dir.str());
    EXPECT_EQ(folder.status, FileRead::Status::Failed);
    EXPECT_FALSE(folder.error.empty());
}

TEST(AtomicFileTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    struct Case {
        const char* name;
        std::string target;                       // relative to the folder
        std::function<void(const fs::path&)> setup;  // after the old file is written
        std::size_t size;
        bool limitFileSize;
    };
    const Case cases[] = {
        {"disk full half-way", "index", nullptr, 64 * 1024, true},
        {"target is a folder", "folder", [](const fs::path& d) { fs::create_directories(d / "folder" / "x"); }, 16,
         false},
        {"folder missing", "gone/index", nullptr, 16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string path = dir.file(c.target);
        const bool hasOld = fs::exists(fs::path(path).parent_path()) && !c.setup;
        if (hasOld) {
            ASSERT_TRUE(AtomicFile::Write(path, "old contents"));
        }
        if (c.setup) c.setup(dir.path());

        platform::FileResult result;
        {
            std::optional<FileSizeLimit> limit;
            if (c.limitFileSize) limit.emplace(4096);
            result = AtomicFile::Write(path, std::string(c.size, 'n'));
        }
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error.empty());
        if (hasOld) {
            EXPECT_EQ(Slurp(path), "old contents");
        }
        EXPECT_FALSE(fs::exists(AtomicFile::TempPathFor(path)));
    }
}

TEST(AtomicFileTest, StaleTemporaryFromACrashIsOverwritten) {
    testsupport::TempDir dir;
    const std::string path = dir.file("index");
    ASSERT_TRUE(AtomicFile::Write(path, "old"));
    { std::ofstream(AtomicFile::TempPathFor(path)) << "half-written garbage that is longer"; }
    EXPECT_EQ(Slurp(path), "old");
    ASSERT_TRUE(AtomicFile::Write(path, "new"));
    EXPECT_EQ(Slurp(path), "new");
    EXPECT_FALSE(fs::exists(AtomicFile::TempPathFor(path)));
}

TEST(AtomicFileTest, RemoveToleratesAMissingFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("index");
    ASSERT_TRUE(AtomicFile::Write(path, "x"));
    EXPECT_TRUE(AtomicFile::Remove(path));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(AtomicFile::Remove(path));
}
