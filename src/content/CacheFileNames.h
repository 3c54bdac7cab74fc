#pragma once
// Rules for the names of files in the persistent data folder. Cache names are
// formed from slugs the content service sends, so every path former checks
// that the name is one plain file name before anything is written or deleted.
#include <string>
#include <string_view>

namespace content {

class CacheFileNames {
public:
    // One path component: not empty, not "." or "..", no "/", "\" or NUL,
    // valid UTF-8 (the index stores names as JSON text).
    static bool IsSafe(std::string_view name);

    // The system's own files in the data folder (device record, cache index,
    // deletion list, analytics caches, preferences) and writes in progress
    // (".temp" transfers, ".tmp" atomic-write siblings): never removed by
    // prefix eviction.
    static bool IsSystemFile(std::string_view name);

    static bool IsValidUtf8(std::string_view text);

    // An address as it may appear in logs and events: query and fragment cut
    // off, since signed addresses carry their access signature there.
    static std::string AddressForLog(std::string_view url);
};

}  // namespace content
