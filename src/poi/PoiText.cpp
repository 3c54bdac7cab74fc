/*
 * Turns stored strings into what labels, panels and notes display. Length, prefix, label cut and
 * underline share one rule: a character starts at a byte that is not a UTF-8 continuation byte, so
 * cuts fall between code points. Panel text goes through two passes, line breaks first and the
 * remaining escapes second. Dates are parsed, converted to calendar fields and written with a
 * fixed English month table, so the process locale plays no part.
 */
#include "poi/PoiText.h"

#include <ctime>

#include "content/DateTime.h"
#include "platform/Utf8Append.h"

namespace poi {

namespace {

using platform::AppendUtf8;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Four hex digits at `at`, or -1.
long Hex4(std::string_view s, std::size_t at) {
    // Too few characters left counts as malformed, so a truncated escape at the end of the text is
    // never read past its end.
    if (at + 4 > s.size()) return -1;
    long v = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = s[i];
        v <<= 4;
        if (c >= '0' && c <= '9') {
            v |= c - '0';
        } else if (c >= 'a' && c <= 'f') {
            v |= c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            v |= c - 'A' + 10;
        } else {
            return -1;
        }
    }
    return v;
}

// Has no case for \n because FormatPanelText has already replaced those pairs. Bytes that start no
// known escape are copied unchanged.
std::string Unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        const char e = s[i + 1];
        char simple = 0;
        switch (e) {
            case 't': simple = '\t'; break;
            case 'r': simple = '\r'; break;
            case 'b': simple = '\b'; break;
            case 'f': simple = '\f'; break;
            case '"': simple = '"'; break;
            case '\'': simple = '\''; break;
            case '\\': simple = '\\'; break;
            case '/': simple = '/'; break;
            default: break;
        }
        if (simple) {
            out += simple;
            ++i;
            continue;
        }
        if (e == 'u') {
            const long hi = Hex4(s, i + 2);
            // Only the backslash is copied here; the u and whatever follows it pass through as
            // ordinary characters on the next turns.
            if (hi < 0) {
                out += s[i];  // malformed: kept as written
                continue;
            }
            std::size_t used = 6;
            char32_t cp = static_cast<char32_t>(hi);
            if (hi >= 0xD800 && hi <= 0xDBFF) {
                const long lo = (i + 7 < s.size() && s[i + 6] == '\\' && s[i + 7] == 'u') ? Hex4(s, i + 8) : -1;
                if (lo >= 0xDC00 && lo <= 0xDFFF) {
                    cp = 0x10000 + ((static_cast<char32_t>(hi) - 0xD800) << 10) + (static_cast<char32_t>(lo) - 0xDC00);
                    used = 12;
                } else {
                    // Here used stays 6, so whatever follows the unpaired high surrogate is still
                    // decoded on its own.
                    cp = 0xFFFD;
                }
            } else if (hi >= 0xDC00 && hi <= 0xDFFF) {
                cp = 0xFFFD;
            }
            AppendUtf8(out, cp);
            // One less than the escape's length, because the loop's ++i adds the last step.
            i += used - 1;
            continue;
        }
        out += s[i];  // an unknown escape stays as written
    }
    return out;
}

constexpr const char* kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// Searches only after the first T or space, as the hyphens in 2024-05-01 would otherwise pass for
// a zone offset. A date with no time part has no zone.
bool HasZone(std::string_view date) {
    const std::size_t t = date.find_first_of("T ");
    if (t == std::string_view::npos) return false;
    const std::string_view time = date.substr(t + 1);
    return time.find_first_of("Zz+-") != std::string_view::npos;
}

}  // namespace

std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text) n += IsContinuation(c) ? 0 : 1;
    return n;
}

std::string Utf8Prefix(std::string_view text, std::size_t limit) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
            // Stops at the start of the character after the limit, so the last kept one retains
            // its continuation bytes: "éab" with limit 2 gives the three bytes of "éa".
            if (count == limit) return std::string(text.substr(0, i));
            ++count;
        }
    }
    return std::string(text);
}

std::string CutLabel(std::string_view label, std::size_t limit) {
    if (Utf8Length(label) <= limit) return std::string(label);
    // The dots come on top of the limit, so a cut label has limit + 3 characters.
    return Utf8Prefix(label, limit) + "...";
}

int ThemeIndex(std::string_view theme) {
    if (theme.size() != 4) return 0;
    std::string lower;
    for (char c : theme) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower == "dark" ? 1 : 0;
}

std::string FormatPanelText(std::string_view text) {
    std::string broken;
    broken.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            broken += '\n';
            ++i;
        } else if (text[i] == '\\' && i + 1 < text.size()) {
            // Keep escaped pairs together so "\\n" stays a backslash and an n.
            broken += text[i];
            broken += text[i + 1];
            ++i;
        } else {
            broken += text[i];
        }
    }
    return Unescape(broken);
}

std::string NoteDateText(std::string_view date) {
    const auto parsed = content::ParseDateTime(date);
    if (!parsed) return {};
    // Floor rounds towards the past, so a fraction of a second before 1970 stays in the earlier
    // second.
    const auto secs = std::chrono::floor<std::chrono::seconds>(*parsed).time_since_epoch().count();
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    // Only a zoned time is shifted to the local zone. Without a zone gmtime_r adds no offset,
    // which could otherwise move the note to a neighbouring day.
    if (HasZone(date)) {
        if (!localtime_r(&t, &tm)) return {};
    } else if (!gmtime_r(&t, &tm)) {
        return {};
    }
    char day[8];
    std::snprintf(day, sizeof day, "%02d", tm.tm_mday);
    return std::string(kMonths[tm.tm_mon % 12]) + " " + day + ", " + std::to_string(tm.tm_year + 1900);
}

std::string UnderlineFor(std::string_view target, std::size_t limit) {
    const std::string cut = Utf8Length(target) > limit ? Utf8Prefix(target, limit) : std::string(target);
    std::string out;
    for (std::size_t i = 0; i < cut.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(cut[i]);
        // Skipping continuation bytes gives one underscore per code point: "é\nab" becomes "_", a
        // line break and "__".
        if (IsContinuation(c)) continue;
        out += (c == '\n') ? '\n' : '_';
    }
    return out;
}

}  // namespace poi
