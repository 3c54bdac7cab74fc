/*
 * Opens a package by its leading bytes and hands out shared clips from it. Opening a ZIP records
 * one entry per file, with its size and whether it may be read, but makes no clip yet.
 * LoadVideoClip makes the clip on the first request and keeps it in the entry for later ones. A
 * bare MP4 has its single clip from the start. ZIP clips share the archive handle, so it outlives
 * the package while a clip needs it.
 */
#include "platform/ResourcePackage.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/ResourcePackageZip.h"

namespace platform {

namespace {

enum class FileKind { Zip, Mp4, Other, Unreadable };

FileKind Sniff(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FileKind::Unreadable;
    std::array<unsigned char, 8> head{};
    const ssize_t n = ::pread(fd, head.data(), head.size(), 0);
    ::close(fd);
    // An archive starts with a local file header (3, 4) or, when it has no entries, with the end
    // record (5, 6).
    if (n >= 4 && head[0] == 'P' && head[1] == 'K' && (head[2] == 3 || head[2] == 5) && (head[3] == 4 || head[3] == 6))
        return FileKind::Zip;
    // An MP4 begins with a four-byte box size, so the type stands at offset 4 and all eight bytes
    // must have been read.
    if (n == 8 && std::memcmp(head.data() + 4, "ftyp", 4) == 0) return FileKind::Mp4;
    return FileKind::Other;
}

// Whether unpacking a compressed entry of these sizes stays within bounds.
bool UnpackAllowed(std::int64_t size, std::optional<std::int64_t> compressedSize) {
    if (size > ResourcePackage::kMaxUnpackedBytes) return false;
    constexpr std::int64_t kRatioFloor = std::int64_t{1} << 20;
    if (size <= kRatioFloor) return true;
    if (!compressedSize || *compressedSize <= 0) return false;
    // 200 MiB from 1 MiB gives 200 and is refused; 50 MiB from 1 MiB gives 50 and passes. The
    // division drops the remainder, so anything below 101 still passes.
    return size / *compressedSize <= ResourcePackage::kMaxCompressionRatio;
}

std::string_view LastPiece(std::string_view name) {
    const auto slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

ResourcePackage::~ResourcePackage() = default;

std::shared_ptr<ResourcePackage> ResourcePackage::Open(const std::string& path, std::string& error) {
    switch (Sniff(path)) {
        case FileKind::Zip: return OpenZip(path, error);
        case FileKind::Mp4: return OpenBareMp4(path, error);
        case FileKind::Unreadable: error = "cannot read the package " + path; return nullptr;
        case FileKind::Other: break;
    }
    error = path + " is not a package";
    return nullptr;
}

std::shared_ptr<ResourcePackage> ResourcePackage::OpenZip(const std::string& path, std::string& error) {
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (zip == nullptr) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        error = "cannot open the package " + path + ": " + zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return nullptr;
    }
    std::shared_ptr<ResourcePackage> package(new ResourcePackage());
    package->archive_ = std::make_shared<detail::ZipArchive>(zip);
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || (st.valid & ZIP_STAT_NAME) == 0)
            continue;
        std::string name = st.name;
        if (name.empty() || name.back() == '/') continue;  // folders
        Entry entry;
        entry.name = name;
        // The archive's own index is kept because skipped folders make positions in entries_
        // differ from it.
        entry.index = static_cast<std::uint64_t>(i);
        entry.size = (st.valid & ZIP_STAT_SIZE) != 0 ? static_cast<std::int64_t>(st.size) : 0;
        // An unknown method counts as compressed, so the entry has to meet the unpacking limits
        // below.
        entry.stored = (st.valid & ZIP_STAT_COMP_METHOD) != 0 && st.comp_method == ZIP_CM_STORE;
        entry.readable = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) == 0 || st.encryption_method == ZIP_EM_NONE;
        if (!entry.stored) {
            // A size above INT64_MAX would turn negative in the cast and slip under the limit, so
            // it counts as unsized and the entry as unreadable.
            const bool sized = (st.valid & ZIP_STAT_SIZE) != 0 && st.size <= static_cast<zip_uint64_t>(INT64_MAX);
            std::optional<std::int64_t> compressed;
            if ((st.valid & ZIP_STAT_COMP_SIZE) != 0 && st.comp_size <= static_cast<zip_uint64_t>(INT64_MAX))
                compressed = static_cast<std::int64_t>(st.comp_size);
            entry.readable = entry.readable && sized && UnpackAllowed(entry.size, compressed);
        }
        package->names_.push_back(std::move(name));
        package->entries_.push_back(std::move(entry));
    }
    return package;
}

std::shared_ptr<ResourcePackage> ResourcePackage::OpenBareMp4(const std::string& path, std::string& error) {
    auto clip = VideoClip::FromFile(path, error);
    if (!clip) return nullptr;
    std::shared_ptr<ResourcePackage> package(new ResourcePackage());
    // "/data/intro.vab" becomes "intro.mp4", the one name LoadVideoClip will match for this
    // package.
    clip->name_ = std::filesystem::path(path).stem().string() + ".mp4";
    package->names_.push_back(clip->name_);
    package->bareClip_ = std::move(clip);
    return package;
}

VideoClipPtr ResourcePackage::LoadVideoClip(std::string_view name) {
    if (!open_ || name.empty()) return nullptr;
    if (bareClip_) return (bareClip_->name() == name) ? bareClip_ : nullptr;
    Entry* found = nullptr;
    for (auto& e : entries_) {
        if (e.name == name) {
            found = &e;
            break;
        }
    }
    // Runs only after the whole list had no full match: with "a/x.mp4" before "x.mp4", asking for
    // "x.mp4" gives the second.
    if (found == nullptr) {
        for (auto& e : entries_) {
            if (LastPiece(e.name) == name) {
                found = &e;
                break;
            }
        }
    }
    if (found == nullptr || !found->readable) return nullptr;
    if (!found->loaded) {
        VideoClipPtr clip(new VideoClip(found->name,
                                        found->stored ? VideoClip::Kind::ZipStored : VideoClip::Kind::ZipCompressed,
                                        found->size));
        clip->archive_ = archive_;
        clip->entryIndex_ = found->index;
        found->loaded = std::move(clip);
    }
    return found->loaded;
}

// Clips are marked before the entries go, since the entries are how the package reaches them. A
// second call does nothing, so the flag of the first call decides.
void ResourcePackage::Unload(bool unloadAllLoadedObjects) {
    if (!open_) return;
    open_ = false;
    if (unloadAllLoadedObjects) {
        for (auto& e : entries_) {
            if (e.loaded) e.loaded->MarkReleased();
        }
        if (bareClip_) bareClip_->MarkReleased();
    }
    entries_.clear();
    names_.clear();
    bareClip_.reset();
    archive_.reset();
}

}  // namespace platform
