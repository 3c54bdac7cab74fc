#include "binding/TokenVault.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BindingFixture.h"
#include "support/TempDir.h"

namespace bindingtest {
namespace {

using binding::TokenVault;

TEST(TokenVault, ProtectsAndRevealsWithAKeyOnlyTheOwnerReads) {
    testsupport::TempDir tmp;
    const std::string keyPath = TokenVault::KeyPathFor(tmp.str());
    TokenVault vault(keyPath);
    const std::string token = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b";

    auto first = vault.Protect(token);
    auto second = vault.Protect(token);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(TokenVault::IsProtected(*first));
    EXPECT_EQ(first->find(token), std::string::npos);
    EXPECT_NE(*first, *second) << "a fresh nonce each time";
    EXPECT_EQ(vault.Reveal(*first), token);

    // Another vault over the same key file (the next launch) reads it too.
    TokenVault next(keyPath);
    EXPECT_EQ(next.Reveal(*second), token);

    struct stat st {};
    ASSERT_EQ(::stat(keyPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, static_cast<off_t>(TokenVault::kKeyBytes));
    ASSERT_EQ(::stat(std::filesystem::path(keyPath).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(TokenVault, WhatDoesNotOpenGivesAnEmptyToken) {
    testsupport::TempDir tmp;
    TokenVault vault(TokenVault::KeyPathFor(tmp.str()));
    auto stored = vault.Protect("secret-token");
    ASSERT_TRUE(stored);

    std::string flipped = *stored;
    // A character in the middle: all six of its bits count.
    const std::size_t at = TokenVault::kMark.size() + 10;
    flipped[at] = flipped[at] == 'A' ? 'Q' : 'A';
    TokenVault otherKey(TokenVault::KeyPathFor(tmp.str() + "/elsewhere"));

    const std::pair<std::string, std::string> rows[] = {
        {"changed byte", flipped},
        {"cut short", stored->substr(0, 20)},
        {"not base64", std::string(TokenVault::kMark) + "***"},
        {"mark only", std::string(TokenVault::kMark)},
    };
    for (const auto& [name, text] : rows) EXPECT_EQ(vault.Reveal(text), "") << name;
    EXPECT_EQ(otherKey.Reveal(*stored), "");
    // Text without the mark is a token kept in clear by an older build.
    EXPECT_EQ(vault.Reveal("plain-token"), "plain-token");
    EXPECT_EQ(vault.Protect("").value_or("?"), "");
}

TEST(TokenVault, NoKeyMeansNoTokenRatherThanAClearOne) {
    testsupport::TempDir tmp;
    // A file where the key's folder should be: no key can be made there.
    WriteFile(tmp.file("blocked"), "x");
    engine::ScopedLogCapture log;
    TokenVault vault((tmp.path() / "blocked" / "keystore" / "device.key").string());
    EXPECT_FALSE(vault.Protect("secret-token"));
    EXPECT_EQ(vault.Reveal("enc1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"), "");
    EXPECT_FALSE(log->Contains("secret-token"));
}

// A key that is there but cannot be used is never replaced: the token it
// protects would be lost for good. A key others could read protects nothing.
TEST(TokenVault, AKeyThatCannotBeUsedIsRefusedAndKeptAsItIs) {
    struct Case {
        const char* name;
        std::function<bool(const std::string& keyPath)> spoil;  // false: cannot be made here
    };
    const Case cases[] = {
        {"cut short", [](const std::string& p) { return ::truncate(p.c_str(), 31) == 0; }},
        {"grown", [](const std::string& p) { return static_cast<bool>(std::ofstream(p, std::ios::app) << "x"); }},
        {"readable by the group", [](const std::string& p) { return ::chmod(p.c_str(), 0640) == 0; }},
        {"readable by everyone", [](const std::string& p) { return ::chmod(p.c_str(), 0604) == 0; }},
        // Only root can give a file away.
        {"another user's", [](const std::string& p) { return ::chown(p.c_str(), 12345, 12345) == 0; }},
        {"a folder", [](const std::string& p) {
             std::filesystem::remove(p);
             return std::filesystem::create_directory(p);
         }},
        {"a link to a key", [](const std::string& p) {
             std::filesystem::rename(p, p + ".real");
             std::filesystem::create_symlink(p + ".real", p);
             return true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir tmp;
        const std::string keyPath = TokenVault::KeyPathFor(tmp.str());
        std::optional<std::string> stored = TokenVault(keyPath).Protect("secret-token");
        ASSERT_TRUE(stored);
        if (!c.spoil(keyPath)) continue;
        const auto before = std::filesystem::symlink_status(keyPath);
        const auto size = std::filesystem::is_regular_file(before) ? std::filesystem::file_size(keyPath) : 0;

        engine::ScopedLogCapture log;
        TokenVault vault(keyPath);
        EXPECT_FALSE(vault.Protect("another-token")) << "no token kept under a key that is not safe";
        EXPECT_EQ(vault.Reveal(*stored), "");
        EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "TokenVault: the key file")) << "said why";
        // Left as it was: the owner can still mend it and get the token back.
        const auto after = std::filesystem::symlink_status(keyPath);
        EXPECT_EQ(after.type(), before.type());
        EXPECT_EQ(after.permissions(), before.permissions());
        if (std::filesystem::is_regular_file(after)) {
            EXPECT_EQ(std::filesystem::file_size(keyPath), size);
        }
    }

    // Mended (mode set back), the same key opens the token again.
    testsupport::TempDir tmp;
    const std::string keyPath = TokenVault::KeyPathFor(tmp.str());
    std::optional<std::string> stored = TokenVault(keyPath).Protect("secret-token");
    ASSERT_TRUE(stored);
    ::chmod(keyPath.c_str(), 0644);
    EXPECT_EQ(TokenVault(keyPath).Reveal(*stored), "");
    ::chmod(keyPath.c_str(), 0600);
    EXPECT_EQ(TokenVault(keyPath).Reveal(*stored), "secret-token");
}

// A key write killed half-way leaves only its temporary; the next key made
// clears it.
TEST(TokenVault, AKilledKeyWriteLeavesNothingTheNextKeyKeeps) {
    testsupport::TempDir tmp;
    const std::string keyPath = TokenVault::KeyPathFor(tmp.str());
    std::filesystem::create_directories(std::filesystem::path(keyPath).parent_path());
    WriteFile(keyPath + ".Zq81Lm.tmp", "half a key");
    WriteFile(keyPath + ".tmp", "an older build's half key");
    ASSERT_TRUE(TokenVault(keyPath).Protect("secret-token"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(keyPath).parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{std::filesystem::path(keyPath).filename().string()});
}

}  // namespace
}  // namespace bindingtest
