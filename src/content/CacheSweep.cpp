/*
 * Lists the folder once and sorts each matching name into the group of the earliest prefix that
 * begins it. The groups are then joined in prefix order, so eviction order holds whatever order
 * the folder is read in.
 */
#include "content/CacheSweep.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "content/CacheFileNames.h"

namespace content {

namespace fs = std::filesystem;

std::vector<std::string> CacheSweep::Candidates(std::vector<std::string>& warnings) const {
    if (prefixes.empty()) return {};
    // A name is looked up once per distinct prefix length, not compared with every prefix.
    std::unordered_map<std::string_view, std::size_t> firstOf;
    std::vector<std::size_t> lengths;
    for (std::size_t i = 0; i < prefixes.size(); ++i) {
        // The keys are views into prefixes, and a repeated prefix keeps its first, oldest
        // position.
        firstOf.try_emplace(prefixes[i], i);
        lengths.push_back(prefixes[i].size());
    }
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());

    // Read with readdir: names are matched in place, and only matching ones become strings.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) {
        warnings.push_back("Cache Delete: " + std::generic_category().message(errno) + " " + folder);
        return {};
    }
    std::vector<std::vector<std::string>> groups(prefixes.size());
    for (;;) {
        // readdir returns null both at the end and on failure; errno, cleared beforehand, tells
        // them apart. After a failure the names found so far are still returned.
        errno = 0;
        const dirent* item = ::readdir(dir.get());
        if (!item) {
            if (errno != 0) warnings.push_back("Cache Delete: " + std::generic_category().message(errno));
            break;
        }
        const std::string_view name(item->d_name);
        std::size_t group = prefixes.size();
        for (std::size_t length : lengths) {
            if (length > name.size()) break;
            // With prefixes "ab_1" and "ab", the name "ab_12" matches "ab" first (group 1), then
            // "ab_1" (group 0), and the minimum puts it in group 0.
            if (auto it = firstOf.find(name.substr(0, length)); it != firstOf.end()) group = std::min(group, it->second);
        }
        if (group == prefixes.size()) continue;
        if (item->d_type == DT_DIR) continue;
        // Some file systems don't report the type, so the path itself is asked.
        if (item->d_type == DT_UNKNOWN) {
            std::error_code ec;
            if (fs::is_directory(folder + "/" + std::string(name), ec)) continue;
        }
        if (CacheFileNames::IsSystemFile(name)) continue;
        // Copied here because the view points into the entry, which the next readdir may
        // overwrite.
        groups[group].emplace_back(name);
    }
    std::vector<std::string> names;
    for (auto& g : groups) {
        for (auto& n : g) names.push_back(std::move(n));
    }
    return names;
}

}  // namespace content
