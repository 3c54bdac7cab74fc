/*
 * Turns ISO 8601 text into UTC time points and writes such points back in one fixed form. Parsing
 * walks a trimmed view with a forward-only cursor, collects date, clock time and offset, and joins
 * them into one value only after the range checks. A mismatch at any step gives an empty result,
 * never a partly filled one.
 */
#include "content/DateTime.h"

#include <cstdio>

namespace content {

namespace {

using namespace std::chrono;

// A failed Digits() keeps what it has already consumed, so callers give up on the text instead of
// trying another form at the same place.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++pos_;
        return true;
    }
    // Exactly `count` decimal digits.
    bool Digits(int count, int& out) {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            char c = Peek();
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
            ++pos_;
        }
        out = value;
        return true;
    }
    // One or more digits as a fraction of a second, kept to microseconds.
    bool Fraction(microseconds& out) {
        int count = 0;
        long long micros = 0;
        while (Peek() >= '0' && Peek() <= '9') {
            // Digits after the sixth are read but dropped, not rounded: ".1234567" gives 123456
            // microseconds.
            if (count < 6) micros = micros * 10 + (Peek() - '0');
            ++count;
            ++pos_;
        }
        if (count == 0) return false;
        // Short fractions are scaled up: ".5" has count 1, so 5 is multiplied by ten five times
        // and becomes 500000.
        for (int i = count; i < 6; ++i) micros *= 10;
        out = microseconds(micros);
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::string_view Trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

DateTime MinDateTime() {
    return DateTime(sys_days(year{1} / January / 1));
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
    Cursor in(Trim(text));
    int y = 0, mo = 0, d = 0;
    if (!in.Digits(4, y) || !in.Take('-') || !in.Digits(2, mo) || !in.Take('-') || !in.Digits(2, d)) {
        return std::nullopt;
    }
    year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // ok() refuses days such as 2023-02-29, but year 0 is valid to the calendar types and needs
    // its own test.
    if (y < 1 || !date.ok()) return std::nullopt;

    int h = 0, mi = 0, s = 0;
    microseconds fraction{0};
    minutes offset{0};
    // A date alone leaves clock and offset at zero, which means midnight UTC.
    if (!in.AtEnd()) {
        if (!in.Take('T') && !in.Take('t') && !in.Take(' ')) return std::nullopt;
        if (!in.Digits(2, h) || !in.Take(':') || !in.Digits(2, mi)) return std::nullopt;
        if (in.Take(':')) {
            if (!in.Digits(2, s)) return std::nullopt;
            if ((in.Take('.') || in.Take(',')) && !in.Fraction(fraction)) return std::nullopt;
        }
        // Hour 24 and a leap second written as 60 are refused.
        if (h > 23 || mi > 59 || s > 59) return std::nullopt;
        bool utcMark = in.Take('Z') || in.Take('z');
        if (!utcMark && (in.Peek() == '+' || in.Peek() == '-')) {
            int sign = in.Peek() == '-' ? -1 : 1;
            in.Take(in.Peek());
            int oh = 0, om = 0;
            if (!in.Digits(2, oh)) return std::nullopt;
            if (in.Take(':')) {
                if (!in.Digits(2, om)) return std::nullopt;
            } else if (!in.AtEnd()) {
                if (!in.Digits(2, om)) return std::nullopt;
            }
            if (oh > 23 || om > 59) return std::nullopt;
            // The sign covers hours and minutes alike: "-05:30" gives -330.
            offset = minutes(sign * (oh * 60 + om));
        }
        if (!in.AtEnd()) return std::nullopt;
    }

    DateTime local = DateTime(sys_days(date)) + hours(h) + minutes(mi) + seconds(s) + fraction;
    // Local time is ahead of UTC by the offset, so it is subtracted: 00:30 at +01:00 is 23:30 UTC
    // on the day before.
    DateTime utc = local - offset;
    // The year is tested again because the offset can move a valid date out of range, as with
    // 0001-01-01T00:00+01:00.
    auto utcYear = year_month_day(floor<days>(utc)).year();
    if (utcYear < year{1} || utcYear > year{9999}) return std::nullopt;
    return utc;
}

std::string FormatDateTime(DateTime value) {
    // floor goes towards the past, so times before 1970 also get their own day and a remainder
    // that is not negative.
    auto dayPoint = floor<days>(value);
    year_month_day date(dayPoint);
    hh_mm_ss<microseconds> time(value - dayPoint);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%06lldZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<long long>(time.subseconds().count()));
    return buffer;
}

}  // namespace content
