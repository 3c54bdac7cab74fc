/*
 * Keeps a list of headers in which names match without regard to ASCII case. Add and Set both look
 * the name up first, so neither creates a second entry for it, and the spelling first stored
 * stays.
 */
#include "platform/HttpHeaders.h"

#include <algorithm>

namespace platform {

namespace {
// Changes only A to Z, whatever the locale: 'Q' becomes 'q', '-' stays.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool HttpHeaders::NamesEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

HttpHeaders::Entry* HttpHeaders::Find(std::string_view name) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return NamesEqual(e.first, name); });
    // The pointer leads into entries_, so use it before the list changes.
    return it == entries_.end() ? nullptr : &*it;
}

const HttpHeaders::Entry* HttpHeaders::Find(std::string_view name) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return NamesEqual(e.first, name); });
    return it == entries_.end() ? nullptr : &*it;
}

void HttpHeaders::Add(std::string_view name, std::string_view value) {
    if (Entry* e = Find(name)) {
        // Adding "b" under "accept" to an entry "Accept" with "a" gives "a, b".
        e->second.append(", ").append(value);
    } else {
        entries_.emplace_back(std::string(name), std::string(value));
    }
}

void HttpHeaders::Set(std::string_view name, std::string_view value) {
    if (Entry* e = Find(name)) {
        e->second.assign(value);
    } else {
        entries_.emplace_back(std::string(name), std::string(value));
    }
}

std::optional<std::string> HttpHeaders::Get(std::string_view name) const {
    // A header stored with an empty value yields an empty string, not nullopt.
    if (const Entry* e = Find(name)) return e->second;
    return std::nullopt;
}

bool HttpHeaders::Contains(std::string_view name) const { return Find(name) != nullptr; }

}  // namespace platform
