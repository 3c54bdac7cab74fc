/*
 * Checks that a write replaces a file completely or leaves the old one as it was, and that
 * temporaries are told apart from other files, removed on request and private to their owner. Each
 * test works in its own temporary folder, writes through AtomicFile, and then looks at the folder
 * from outside with Slurp and Temporaries.
 */
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

using platform::AtomicFile;
using platform::FileRead;
using testsupport::FileSizeLimit;

namespace fs = std::filesystem;

namespace {

// Uses plain stdio rather than AtomicFile::Read, so the checks do not lean on the code under test.
// A file that cannot be opened gives the same empty string as an empty one, so compare against
// real content.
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

// The temporaries of `path` in its folder.
std::vector<std::string> Temporaries(const std::string& path) {
    std::vector<std::string> names;
    // Throws when the folder does not exist, so callers that may lack one check for it first.
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
        const std::string name = entry.path().filename().string();
        if (AtomicFile::IsTempOf(path, name)) names.push_back(name);
    }
    return names;
}

}  // namespace

TEST(AtomicFileTest, WritesAndReadsBytesWhole) {
    testsupport::TempDir dir;
    const std::string path = dir.file("fpr_cache.idx");
    // The length is given because the text contains zero bytes; without it the string would end at
    // the first one and be empty.
    const std::string binary("\x00\x01\xff text\n\x00", 10);
    ASSERT_TRUE(AtomicFile::Write(path, binary));
    FileRead read = AtomicFile::Read(path);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.bytes, binary);

    // A shorter write leaves nothing of the longer one behind.
    ASSERT_TRUE(AtomicFile::Write(path, "{}"));
    EXPECT_EQ(AtomicFile::Read(path).bytes, "{}");
    // Empty content is still a file: reading it succeeds with no bytes and is not reported as
    // missing.
    ASSERT_TRUE(AtomicFile::Write(path, ""));
    read = AtomicFile::Read(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.bytes, "");
    EXPECT_TRUE(Temporaries(path).empty());
}

TEST(AtomicFileTest, ReadTellsMissingFromUnreadable) {
    testsupport::TempDir dir;
    EXPECT_EQ(AtomicFile::Read(dir.file("none")).status, FileRead::Status::Missing);
    // A folder exists but has no bytes to read, so the status is Failed with an error text, not
    // Missing.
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
    // The rows fail in different places: while the bytes are being written, on a target occupied
    // by a non-empty folder, and for want of a folder to write in.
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
        // True for the first row alone: the second has a setup that puts a folder at the target,
        // and the third has no parent folder to hold an old file.
        const bool hasOld = fs::exists(fs::path(path).parent_path()) && !c.setup;
        if (hasOld) {
            ASSERT_TRUE(AtomicFile::Write(path, "old contents"));
        }
        if (c.setup) c.setup(dir.path());

        platform::FileResult result;
        {
            // Lives just around the write, so the limit is gone before the checks run. It allows
            // 4096 of the 65536 bytes, which makes the write fail part of the way through.
            std::optional<FileSizeLimit> limit;
            if (c.limitFileSize) limit.emplace(4096);
            result = AtomicFile::Write(path, std::string(c.size, 'n'));
        }
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error.empty());
        if (hasOld) {
            EXPECT_EQ(Slurp(path), "old contents");
        }
        // The row with the missing folder has nothing to list, and listing it would throw.
        if (fs::exists(fs::path(path).parent_path())) {
            EXPECT_TRUE(Temporaries(path).empty());
        }
    }
}

TEST(AtomicFileTest, StaleTemporariesStayOutOfTheWayAndGoAtStart) {
    testsupport::TempDir dir;
    const std::string path = dir.file("index");
    ASSERT_TRUE(AtomicFile::Write(path, "old"));
    // What killed writes leave: this build's unique names and an older build's fixed one.
    const std::vector<std::string> stale = {"index.tmp", "index.Ab3xZ9.tmp", "index.000000.tmp"};
    // Longer than "new", so a write that reused one of these files without emptying it would leave
    // a visible tail.
    for (const auto& name : stale) std::ofstream(dir.file(name)) << "half-written garbage that is longer";
    // Names that only look alike belong to other files.
    const std::vector<std::string> others = {"index",           "index.tmp.bak",    "indexA.Ab3xZ9.tmp",
                                             "index.Ab3x.tmp",  "index.Ab3xZ9.temp", "index.Ab-xZ9.tmp",
                                             "other.Ab3xZ9.tmp", "index.Ab3xZ9.tmp.tmp"};
    // Each name misses the pattern in some way: "Ab3x" has four characters instead of six,
    // "Ab-xZ9" contains a hyphen, and "indexA" and "other" are different targets. The file "index"
    // itself is skipped so that it keeps "old".
    for (const auto& name : others) {
        if (name != "index") std::ofstream(dir.file(name)) << "keep";
    }
    EXPECT_EQ(Slurp(path), "old");
    ASSERT_TRUE(AtomicFile::Write(path, "new"));
    EXPECT_EQ(Slurp(path), "new");
    EXPECT_EQ(Temporaries(path).size(), stale.size()) << "a write leaves what it did not make";

    // Clearing leftovers is a separate step from writing. It must take all three stale names and
    // none of the lookalikes, nor the target itself.
    ASSERT_TRUE(AtomicFile::RemoveStaleTemp(path));
    EXPECT_TRUE(Temporaries(path).empty());
    for (const auto& name : others) EXPECT_TRUE(fs::exists(dir.file(name))) << name;
    EXPECT_EQ(Slurp(path), "new");
    EXPECT_TRUE(AtomicFile::RemoveStaleTemp(dir.file("gone/index"))) << "no folder, nothing to remove";
}

// Another local user can guess a fixed temporary's name and put a link there
// beforehand; the write must neither follow it nor leave the file readable.
TEST(AtomicFileTest, APlantedLinkIsNotFollowedAndTheFileIsTheOwnersAlone) {
    testsupport::TempDir dir;
    const std::string path = dir.file("vrcss.dat");
    const std::string victim = dir.file("victim");
    std::ofstream(victim) << "someone else's file";
    // Occupies the fixed temporary name with a link, so a write that opened that name would change
    // victim instead.
    fs::create_symlink(victim, AtomicFile::TempPathFor(path));
    fs::create_symlink(victim, dir.file("other-target"));

    ASSERT_TRUE(AtomicFile::Write(path, "the record"));
    EXPECT_EQ(Slurp(victim), "someone else's file");
    // symlink_status does not follow links, so this proves that the path itself is a regular file
    // and not a link moved into place.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_EQ(Slurp(path), "the record");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A temporary is made afresh each time, under a name of its own.
    std::string first;
    std::string second;
    // Returns an open descriptor and puts the chosen path in the second argument; the caller
    // closes the descriptor. Both stay open here, so the two names have to differ while both files
    // exist.
    const int a = AtomicFile::CreateTemp(path, first);
    const int b = AtomicFile::CreateTemp(path, second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(AtomicFile::IsTempOf(path, fs::path(first).filename().string())) << first;
    // Asked of the open descriptor before anything is written, which shows that the file is
    // restricted from its creation and not just once it is in place.
    ASSERT_EQ(::fstat(a, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::close(a);
    ::close(b);
}

TEST(AtomicFileTest, RemoveToleratesAMissingFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("index");
    ASSERT_TRUE(AtomicFile::Write(path, "x"));
    EXPECT_TRUE(AtomicFile::Remove(path));
    EXPECT_FALSE(fs::exists(path));
    // The file is already gone, and that counts as success, so callers need not check for it
    // first.
    EXPECT_TRUE(AtomicFile::Remove(path));
}
