#include "binding/TokenVault.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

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

}  // namespace
}  // namespace bindingtest
