// The texts of markers and panels: character limits, themes, escapes, dates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "poi/PoiText.h"

namespace poi {
namespace {

// The accented letter takes two bytes. With 31 plain letters before it the label is 33 bytes but
// 32 characters, so it stays whole; a second one makes 33 characters and forces a cut. The dots
// come on top of the limit, so a cut label is 35 characters long.
TEST(LabelTextTest, LimitsCountCharactersNotBytes) {
    const std::string a32(32, 'a');
    struct Case {
        std::string label;
        std::size_t limit;
        std::string want;
    };
    const Case cases[] = {
        {a32, 32, a32},
        {a32 + "b", 32, a32 + "..."},
        {std::string(31, 'a') + "\xC3\xA9", 32, std::string(31, 'a') + "\xC3\xA9"},
        {std::string(31, 'a') + "\xC3\xA9\xC3\xA9", 32, std::string(31, 'a') + "\xC3\xA9..."},
        {"", 32, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CutLabel(c.label, c.limit), c.want) << c.label;
    // Utf8Prefix adds no dots. In the next check one character of the euro sign means all three of
    // its bytes.
    EXPECT_EQ(Utf8Prefix(std::string(31, 'x'), 30), std::string(30, 'x'));
    EXPECT_EQ(Utf8Prefix("\xE2\x82\xAC\xE2\x82\xAC", 1), "\xE2\x82\xAC");
}

// The trailing space and "darker" rule out trimming and matching by prefix.
TEST(LabelTextTest, OnlyDarkInAnyCaseSelectsTheDarkLook) {
    const std::pair<const char*, int> themes[] = {{"dark", 1}, {"DARK", 1}, {"Dark", 1}, {"dark ", 0},
                                                  {"light", 0}, {"", 0},     {"darker", 0}};
    for (auto [theme, want] : themes) EXPECT_EQ(ThemeIndex(theme), want) << "'" << theme << "'";
}

TEST(PanelTextTest, EscapesBecomeCharactersAndStrayBackslashesStay) {
    // Doubled backslashes in these literals are single ones in the text. A surrogate pair joins
    // into one four-byte character, while a lone half becomes U+FFFD. The last case needs a single
    // pass from left to right: its escaped backslash must not join the following n into a line
    // break.
    const std::pair<const char*, const char*> cases[] = {
        {"one\\ntwo", "one\ntwo"},
        {"a\\tb", "a\tb"},
        {"caf\\u00e9", "caf\xC3\xA9"},
        {"\\ud83d\\ude00", "\xF0\x9F\x98\x80"},
        {"lone \\ud83d!", "lone \xEF\xBF\xBD!"},
        {"C:\\data", "C:\\data"},
        {"trailing\\", "trailing\\"},
        {"bad \\u12G4", "bad \\u12G4"},
        {"quote \\\" and \\\\n", "quote \" and \\n"},
    };
    for (auto [in, want] : cases) EXPECT_EQ(FormatPanelText(in), want) << in;
}

TEST(PanelTextTest, NoteDatesInLocalTime) {
    const char* old = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer from getenv; afterwards old
    // only tells whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("TZ", "America/New_York", 1);
    tzset();
    EXPECT_EQ(NoteDateText("2024-03-05T12:00:00Z"), "March 05, 2024");
    // New York is five hours behind UTC on this date, so 02:00 falls on the previous evening.
    EXPECT_EQ(NoteDateText("2024-03-05T02:00:00Z"), "March 04, 2024") << "taken to local time";
    EXPECT_EQ(NoteDateText("2024-12-31"), "December 31, 2024") << "no zone: as written";
    EXPECT_EQ(NoteDateText("yesterday"), "");
    // An unset variable is not the same as an empty one, so each case is restored in its own way.
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(PanelTextTest, UnderlinesMatchTheTargetUpToThirtyCharacters) {
    EXPECT_EQ(UnderlineFor("abc", 30), "___");
    EXPECT_EQ(UnderlineFor(std::string(35, 'x'), 30), std::string(30, '_'));
    // Five bytes but three characters, hence three underscores. Line breaks are kept, so the
    // underline wraps as its target does.
    EXPECT_EQ(UnderlineFor("\xC3\xA9t\xC3\xA9", 30), "___");
    EXPECT_EQ(UnderlineFor("a\nb", 30), "_\n_");
}

}  // namespace
}  // namespace poi
