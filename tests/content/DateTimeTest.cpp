/*
 * Checks ParseDateTime and FormatDateTime against UTC times built from plain numbers, including
 * refused texts and a round trip at both ends of the range.
 */
#include "content/DateTime.h"

#include <gtest/gtest.h>

using namespace content;
using namespace std::chrono;

namespace {

// Takes its parts as UTC and doesn't check them, so callers must pass a real calendar date.
DateTime At(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0, long long us = 0) {
    return DateTime(sys_days(year{y} / month{mo} / day{d})) + hours(h) + minutes(mi) + seconds(s) +
           microseconds(us);
}

}  // namespace

TEST(DateTimeTest, ParsesTheServiceFormsToUtc) {
    struct Case {
        const char* text;
        DateTime expected;
    };
    // A time without an offset counts as UTC. An offset is subtracted: 10:20 at +02:00 is 08:20,
    // 01:00 at -0530 is 06:30, and 23:30 at -01 rolls over to 00:30 the next day. Digits past the
    // microsecond are cut, not rounded: .123456789 gives 123456.
    const Case cases[] = {
        {"2021-03-04", At(2021, 3, 4)},
        {"2021-03-04T10:20", At(2021, 3, 4, 10, 20)},
        {"2021-03-04T10:20:30Z", At(2021, 3, 4, 10, 20, 30)},
        {"2021-03-04 10:20:30", At(2021, 3, 4, 10, 20, 30)},
        {"2021-03-04T10:20:30.5Z", At(2021, 3, 4, 10, 20, 30, 500000)},
        {"2021-03-04T10:20:30.123456789Z", At(2021, 3, 4, 10, 20, 30, 123456)},
        {"2021-03-04T10:20:30.123+02:00", At(2021, 3, 4, 8, 20, 30, 123000)},
        {"2021-03-04T01:00:00-0530", At(2021, 3, 4, 6, 30)},
        {"2021-03-04T23:30:00-01", At(2021, 3, 5, 0, 30)},
        {" 2020-02-29T00:00:00Z ", At(2020, 2, 29)},
    };
    for (const Case& c : cases) {
        auto parsed = ParseDateTime(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(DateTimeTest, RefusesWhatIsNoDate) {
    // Two of these are well formed but leave the range once the offset is applied: the first hour
    // of year 1 at +01:00 falls before the minimum, and 23:00 on the last day of 9999 at -05:00
    // lands in year 10000.
    for (const char* text : {"", "yesterday", "2021-13-01", "2021-02-29", "2021-03-04T24:00", "2021-03-04T10:61",
                             "2021-3-4", "2021-03-04T10:20:30.Z", "2021-03-04T10:20:30+2", "0001-01-01T00:00+01:00",
                             "9999-12-31T23:00-05:00", "04/03/2021", "2021-03-04Tx"}) {
        EXPECT_FALSE(ParseDateTime(text).has_value()) << text;
    }
}

TEST(DateTimeTest, FormatReadsBackExactly) {
    for (DateTime value : {MinDateTime(), At(2021, 3, 4, 10, 20, 30, 123456), At(9999, 12, 31, 23, 59, 59, 999999)}) {
        std::string text = FormatDateTime(value);
        auto back = ParseDateTime(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(*back, value) << text;
    }
    EXPECT_EQ(FormatDateTime(MinDateTime()), "0001-01-01T00:00:00.000000Z");
}
