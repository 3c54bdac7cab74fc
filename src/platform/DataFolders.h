#pragma once
// The persistent data folder (writable, made on demand) and the read-only app
// data folder. Paths carry no trailing slash; the system appends "/name".
#include <optional>
#include <string>

namespace platform {

class DataFolders {
public:
    // `dataDir` empty: $XDG_DATA_HOME/zirko-viewer, else ~/.local/share/zirko-viewer.
    // `appDataDir` empty: the assets folder the build installed.
    // Returns empty with `error` set when the data folder cannot be made or written.
    static std::optional<DataFolders> Open(const std::string& dataDir, const std::string& appDataDir,
                                           std::string& error);

    const std::string& persistentDataPath() const { return persistent_; }
    const std::string& appDataPath() const { return appData_; }

    static std::string DefaultDataDir();
    static std::string DefaultAppDataDir();

private:
    DataFolders(std::string persistent, std::string appData)
        : persistent_(std::move(persistent)), appData_(std::move(appData)) {}
    std::string persistent_;
    std::string appData_;
};

}  // namespace platform
