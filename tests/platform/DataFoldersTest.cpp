/*
 * Opens data folders on temporary paths and checks both outcomes: a missing nested folder is made
 * and reported without its trailing slash, and a folder that cannot be used gives a false result
 * with a message in the error string.
 */
#include "platform/DataFolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/TempDir.h"

using platform::DataFolders;

TEST(DataFoldersTest, MakesTheDataFolderAndStripsSlashes) {
    testsupport::TempDir tmp;
    std::string error;
    auto folders = DataFolders::Open(tmp.file("a/b") + "/", tmp.str(), error);
    ASSERT_TRUE(folders) << error;
    EXPECT_EQ(folders->persistentDataPath(), tmp.file("a/b"));
    EXPECT_TRUE(std::filesystem::is_directory(tmp.file("a/b")));
}

TEST(DataFoldersTest, UnusableDataFolderIsAnError) {
    testsupport::TempDir tmp;
    std::string error;
    // A regular file where the folder should be.
    { std::FILE* f = std::fopen(tmp.file("file").c_str(), "w"); std::fclose(f); }
    // A folder cannot be made below a regular file, whichever user runs the test.
    EXPECT_FALSE(DataFolders::Open(tmp.file("file/sub"), "", error));
    EXPECT_FALSE(error.empty());
    // Root is not held back by mode bits, so the read-only folder is refused only for other users.
    if (::geteuid() != 0) {
        std::filesystem::create_directories(tmp.file("ro"));
        std::filesystem::permissions(tmp.file("ro"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_FALSE(DataFolders::Open(tmp.file("ro"), "", error));
    }
}
