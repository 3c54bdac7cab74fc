/*
 * Picks the persistent data folder and makes it ready for use. Open takes the caller's path or
 * falls back on the environment, creates the parents and then the folder itself, and returns an
 * object only when the path is a directory this process can write to and enter. The app data path
 * is resolved but not checked.
 */
#include "platform/DataFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef ZIRKO_DEFAULT_ASSETS_DIR
#define ZIRKO_DEFAULT_ASSETS_DIR "assets"
#endif

namespace platform {

namespace fs = std::filesystem;

namespace {
// Leaves at least one character, so the root "/" survives, while "/a//" becomes "/a".
std::string StripTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}
}  // namespace

std::string DataFolders::DefaultDataDir() {
    // A variable set to an empty string counts as unset; with neither variable the folder is
    // relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/zirko-viewer";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/zirko-viewer";
    return "zirko-viewer-data";
}

std::string DataFolders::DefaultAppDataDir() { return ZIRKO_DEFAULT_ASSETS_DIR; }

std::optional<DataFolders> DataFolders::Open(const std::string& dataDir, const std::string& appDataDir,
                                             std::string& error) {
    std::string persistent = StripTrailingSlash(dataDir.empty() ? DefaultDataDir() : dataDir);
    std::string appData = StripTrailingSlash(appDataDir.empty() ? DefaultAppDataDir() : appDataDir);
    std::error_code ec;
    const fs::path folder(persistent);
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
    // A failure to make the parents is dropped here, because mkdir then fails too and supplies the
    // reason.
    ec.clear();
    // The folder holds the device's credentials: only its owner may enter it.
    if (::mkdir(persistent.c_str(), 0700) != 0 && errno != EEXIST) {
        ec = std::error_code(errno, std::generic_category());
    }
    // EEXIST got past the check above even if a plain file has that name, so stat decides whether
    // it is a directory.
    struct stat st {};
    if (ec || ::stat(persistent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "cannot create the data folder " + persistent + (ec ? ": " + ec.message() : std::string());
        return std::nullopt;
    }
    // One an older build made open to others is closed now.
    if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) ::chmod(persistent.c_str(), st.st_mode & 0700);
    // Creating files in a directory takes both write and search permission.
    if (::access(persistent.c_str(), W_OK | X_OK) != 0) {
        error = "the data folder " + persistent + " is not writable";
        return std::nullopt;
    }
    return DataFolders(persistent, appData);
}

}  // namespace platform
