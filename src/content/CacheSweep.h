#pragma once
// One listing of the data folder for several eviction prefixes at once. The
// names come out in the order that evicting the prefixes one after another
// would delete them: grouped by the first prefix (in eviction order) that
// begins them, in listing order within a group, each name once. Folders and
// the system's own files (CacheFileNames::IsSystemFile) never come out.
// Any thread: it only reads the folder.
#include <string>
#include <vector>

namespace content {

struct CacheSweep {
    std::string folder;
    std::vector<std::string> prefixes;  // oldest eviction first

    // `warnings` receives the listing's failures ("Cache Delete: ...").
    std::vector<std::string> Candidates(std::vector<std::string>& warnings) const;
};

}  // namespace content
