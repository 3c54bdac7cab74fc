/*
 * Checks two string helpers of CacheFileNames against fixed inputs: which strings pass as a single
 * file name, and how much of an address is kept for the log.
 */
#include "content/CacheFileNames.h"

#include <gtest/gtest.h>

#include <string>

using content::CacheFileNames;

namespace {

TEST(CacheFileNamesTest, OnlyOnePlainValidNameIsSafe) {
    struct Case {
        // A std::string and not a C string, because the "a\0b" row needs its length of 3; a plain
        // pointer would stop at the NUL and test "a" instead.
        std::string name;
        bool safe;
    };
    const Case cases[] = {
        {"abc2_ll", true},
        {"exp.logo", true},
        {"caf\xc3\xa9.thumb", true},          // UTF-8 é
        {"\xf0\x9f\x98\x80_ll", true},        // a four-byte sequence
        {"", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"a/b", false},
        {"a\\b", false},
        {std::string("a\0b", 3), false},
        {"\xc3", false},                      // cut sequence
        {"\xc0\xaf", false},                  // overlong "/"
        {"\xed\xa0\x80", false},              // a surrogate
        {"\xf4\x90\x80\x80", false},          // past U+10FFFF
        {"\xff", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CacheFileNames::IsSafe(c.name), c.safe) << c.name;
}

TEST(CacheFileNamesTest, SignedAddressesLoseQueryAndFragmentInLogs) {
    EXPECT_EQ(CacheFileNames::AddressForLog("https://cdn.example/a/b.jpg?X-Amz-Signature=s&Expires=9#f"),
              "https://cdn.example/a/b.jpg");
    // Here the "#" comes before the "?", so the cut has to fall at whichever comes first.
    EXPECT_EQ(CacheFileNames::AddressForLog("https://cdn.example/a#frag?x"), "https://cdn.example/a");
    EXPECT_EQ(CacheFileNames::AddressForLog("https://cdn.example/plain"), "https://cdn.example/plain");
}

}  // namespace
