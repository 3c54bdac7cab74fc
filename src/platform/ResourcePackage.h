#pragma once
// A resource package (".vab"): a ZIP archive holding clips, or a bare MP4,
// which is a package of one clip named after the file with ".mp4". Entry
// names are only ever compared, never used as paths.
//
// Releasing a package closes it; the clips loaded from it are shared, so a
// player that still decodes one keeps it. Released "with what was loaded",
// those clips are marked released and no player prepares them again.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/VideoClip.h"

namespace platform {

namespace detail {
struct ZipArchive;
struct SharedFd;
}

class ResourcePackage {
public:
    // A compressed entry is unpacked into a temporary file before it plays:
    // none may unpack to more than this, and none larger than a megabyte may
    // claim to have shrunk more than kMaxCompressionRatio times (clips are
    // compressed already; deflate barely shrinks them).
    static constexpr std::int64_t kMaxUnpackedBytes = std::int64_t{2} << 30;
    static constexpr std::int64_t kMaxCompressionRatio = 100;

    // Empty with `error` set when the file cannot be read or is neither a ZIP nor an MP4.
    static std::shared_ptr<ResourcePackage> Open(const std::string& path, std::string& error);

    ~ResourcePackage();
    ResourcePackage(const ResourcePackage&) = delete;
    ResourcePackage& operator=(const ResourcePackage&) = delete;

    bool isOpen() const { return open_; }
    // The asset names in the archive's own order (folders left out); empty once released.
    const std::vector<std::string>& GetAllAssetNames() const { return names_; }
    // By full name, else the first asset whose last path piece is `name`.
    // Loading the same asset twice gives the same clip. Empty when there is
    // no such asset, it cannot be read (encrypted, or compressed past what
    // unpacking allows), or the package is released.
    VideoClipPtr LoadVideoClip(std::string_view name);
    // Closes the package. With `unloadAllLoadedObjects` its clips are marked released.
    void Unload(bool unloadAllLoadedObjects);

private:
    struct Entry {
        std::string name;
        std::uint64_t index = 0;
        std::int64_t size = 0;
        bool stored = false;
        bool readable = true;
        VideoClipPtr loaded;
    };

    ResourcePackage() = default;
    static std::shared_ptr<ResourcePackage> OpenZip(const std::string& path, std::string& error);
    static std::shared_ptr<ResourcePackage> OpenBareMp4(const std::string& path, std::string& error);

    bool open_ = true;
    std::vector<std::string> names_;
    std::vector<Entry> entries_;
    std::shared_ptr<detail::ZipArchive> archive_;
    VideoClipPtr bareClip_;
};

using ResourcePackagePtr = std::shared_ptr<ResourcePackage>;

}  // namespace platform
