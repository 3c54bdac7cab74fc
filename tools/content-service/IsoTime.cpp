/*
 * Formats a count of milliseconds since 1970 as UTC text with the chrono calendar types,
 * independent of the machine's time zone.
 */
#include "content-service/IsoTime.h"

#include <chrono>
#include <cstdio>

namespace contentservice {

std::string FormatUtc(std::int64_t utcMillis, int fractionDigits) {
    using namespace std::chrono;
    const sys_time<milliseconds> t{milliseconds{utcMillis}};
    // Rounds down rather than towards zero, so times before 1970 work: -1 gives day 1969-12-31 and
    // 23:59:59.999, not a negative time of day.
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02ld:%02ld:%02lld", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<long>(hms.hours().count()), static_cast<long>(hms.minutes().count()),
                  static_cast<long long>(hms.seconds().count()));
    std::string out = buf;
    const long long ms = hms.subseconds().count();
    if (fractionDigits == 3) {
        std::snprintf(buf, sizeof buf, ".%03lld", ms);
        out += buf;
    } else if (fractionDigits == 6) {
        // Milliseconds are the finest input, so the last three digits are zeros: 7 becomes
        // .007000.
        std::snprintf(buf, sizeof buf, ".%06lld", ms * 1000);
        out += buf;
    }
    return out + "Z";
}

}  // namespace contentservice
