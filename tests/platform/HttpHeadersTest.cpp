/*
 * Checks that header lookup ignores ASCII letter case, that repeated Add calls gather under one
 * entry in arrival order, and that Set replaces the joined value.
 */
#include "platform/HttpHeaders.h"

#include <gtest/gtest.h>

using platform::HttpHeaders;

TEST(HttpHeadersTest, NamesMatchInAnyCaseAndRepeatsJoin) {
    HttpHeaders h;
    h.Add("ETag", "\"1\"");
    h.Add("Set-Thing", "a");
    h.Add("set-thing", "b");
    h.Add("SET-THING", "c");
    EXPECT_EQ(h.Get("etag"), "\"1\"");
    EXPECT_EQ(h.Get("Set-Thing"), "a, b, c");
    // One letter short and one letter long both miss, so a prefix is not a match.
    EXPECT_FALSE(h.Get("Set-Thin"));
    EXPECT_FALSE(h.Get("Set-Things"));
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h.entries()[1].first, "Set-Thing");  // the name as first sent

    h.Set("SET-thing", "z");
    EXPECT_EQ(h.Get("set-thing"), "z");
    EXPECT_EQ(h.size(), 2u);
}

TEST(HttpHeadersTest, NameComparisonIsAsciiOnly) {
    EXPECT_TRUE(HttpHeaders::NamesEqual("Content-Type", "content-TYPE"));
    EXPECT_FALSE(HttpHeaders::NamesEqual("a", "b"));
    EXPECT_FALSE(HttpHeaders::NamesEqual("status", "status "));
    // '@' and '`' sit next to the letters; a sloppy bit trick folds them together.
    EXPECT_FALSE(HttpHeaders::NamesEqual("@", "`"));
    // '[' is 0x5B and '{' is 0x7B, the same 0x20 apart as 'A' and 'a'.
    EXPECT_FALSE(HttpHeaders::NamesEqual("[", "{"));
}
