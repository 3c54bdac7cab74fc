/*
 * Checks that each listed escape in a notice turns into its UTF-8 character, and that text with a
 * broken escape is refused by Unescape and shown unchanged by ForDisplay.
 */
#include "binding/NoticeText.h"

#include <gtest/gtest.h>

namespace bindingtest {
namespace {

using binding::NoticeText;

TEST(NoticeText, EscapesBecomeTheCharactersTheyStandFor) {
    // The inputs are raw strings, so the backslashes reach Unescape. Hex 41 and octal 101 are both
    // 65, hence "AA"; half a surrogate pair becomes U+FFFD, bytes EF BF BD.
    const std::pair<const char*, const char*> rows[] = {
        {R"(Version 2.2\nis out)", "Version 2.2\nis out"},
        {R"(tab\there)", "tab\there"},
        {R"(caf\u00e9)", "caf\xC3\xA9"},
        {R"(\u20ac 5)", "\xE2\x82\xAC 5"},
        {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},   // a surrogate pair, joined
        {R"(\ud83d!)", "\xEF\xBF\xBD!"},           // a lone high surrogate
        {R"(\ude00)", "\xEF\xBF\xBD"},             // a lone low surrogate
        {R"(\x41\101)", "AA"},
        {R"(back\\slash \"q\")", "back\\slash \"q\""},
        {R"(\cA)", "\x01"},
        {"plain", "plain"},
    };
    for (const auto& [in, out] : rows) {
        auto got = NoticeText::Unescape(in);
        ASSERT_TRUE(got) << in;
        EXPECT_EQ(*got, out) << in;
    }
}

TEST(NoticeText, WhatUnescapingRefusesShowsAsReceived) {
    for (const char* bad : {R"(\q)", R"(\u12)", R"(\uZZZZ)", R"(\x4)", "ends with \\", R"(\c1)"}) {
        EXPECT_FALSE(NoticeText::Unescape(bad)) << bad;
        EXPECT_EQ(NoticeText::ForDisplay(bad), bad);
    }
    EXPECT_EQ(NoticeText::ForDisplay(R"(a\nb)"), "a\nb");
}

}  // namespace
}  // namespace bindingtest
