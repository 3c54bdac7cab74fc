/*
 * Decides by text alone whether a name may be used as a file name and whether it belongs to the
 * system; the disk is not touched. IsSafe rejects path syntax first and then leaves the encoding
 * to IsValidUtf8, while IsSystemFile compares with fixed names and endings. The two are
 * independent, so a system file's name can still be a safe one.
 */
#include "content/CacheFileNames.h"

#include <array>

#include "platform/AddressForLog.h"
#include "platform/AtomicFile.h"
#include "platform/PreferencesStore.h"

namespace content {

namespace {

// Without the leading "/" that the callers put in front.
constexpr std::array<std::string_view, 8> kSystemFiles = {
    "vrcss.dat",     "fpr_cache.idx",  "backup_binding.bak", "bkgdl.che",
    "stdl_view.temp", "ha_cache.idx", "za_view_cache.idx",   "seg_cache.idx",
};

// The endings SQLite gives the files it keeps beside a database.
constexpr std::array<std::string_view, 4> kPreferenceSuffixes = {"", "-journal", "-wal", "-shm"};

bool EndsWith(std::string_view text, std::string_view suffix) {
    // The size test comes first because the subtraction is unsigned and would wrap for a shorter
    // text.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

bool CacheFileNames::IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could pass as ASCII.
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end of the text, and keeps the loop below inside it.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            // Each following byte adds six bits: C3 A9 starts as 3 and becomes 0xE9. C0 AF becomes
            // 0x2F, a "/" in two bytes, which the overlong test refuses.
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000)) return false;
        // ED A0 80 decodes to 0xD800 and F4 90 80 80 to 0x110000, so both are refused here.
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += extra + 1;
    }
    return true;
}

bool CacheFileNames::IsSafe(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return IsValidUtf8(name);
}

bool CacheFileNames::IsSystemFile(std::string_view name) {
    // Writes in progress: a transfer's ".temp", the atomic writer's sibling.
    static const std::string kTmp = platform::AtomicFile::TempPathFor("");
    if (EndsWith(name, ".temp") || EndsWith(name, kTmp)) return true;
    for (std::string_view f : kSystemFiles) {
        if (name == f) return true;
    }
    const std::string_view prefs = platform::PreferencesStore::kFileName;
    for (std::string_view suffix : kPreferenceSuffixes) {
        // The whole name must match, so a longer name that merely begins like the preferences file
        // isn't covered.
        if (name.size() == prefs.size() + suffix.size() && name.substr(0, prefs.size()) == prefs &&
            name.substr(prefs.size()) == suffix) {
            return true;
        }
    }
    return false;
}

std::string CacheFileNames::AddressForLog(std::string_view url) { return platform::AddressForLog(url); }

}  // namespace content
