/*
 * Answers device queries from values a test sets and records addresses instead of opening them.
 */
#include "platform/FakeDeviceBridge.h"

#include <algorithm>

namespace platform {

void FakeDeviceBridge::SetFreeMB(std::int64_t mb) {
    StorageSpace space = storage.value_or(StorageSpace{});
    space.freeBytes = static_cast<std::uint64_t>(mb < 0 ? 0 : mb) * StorageSpace::kBytesPerMB;
    // Keeps the total at or above the free space: 40000 MB free raises a total of 32768 MB to
    // 40000.
    space.totalBytes = std::max(space.totalBytes, space.freeBytes);
    storage = space;
}

std::optional<std::int64_t> FakeDeviceBridge::GetAvailableCapcity() const {
    if (!storage) return std::nullopt;
    return storage->FreeMB();
}

bool FakeDeviceBridge::LaunchBrowser(const std::string& url) {
    if (!browserStarts) return false;
    openedUrls.push_back(url);
    return true;
}

}  // namespace platform
