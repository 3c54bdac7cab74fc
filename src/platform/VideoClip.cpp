/*
 * Opens video clips and gives out readers that each keep their own position. FromFile checks a
 * file and holds its descriptor; OpenReader goes by the clip's kind: a file is read with pread, a
 * stored package entry in place through libzip, and a compressed entry is unpacked once into a
 * temporary file and then read like a plain one. Readers share ownership of the descriptor or the
 * archive, so they can outlive the clip. The archive's mutex is held around the libzip calls.
 */
#include "platform/VideoClip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/ResourcePackageZip.h"

namespace platform {

namespace detail {
// Runs when the last clip or reader sharing the descriptor lets go of it.
SharedFd::~SharedFd() {
    if (fd >= 0) ::close(fd);
}
}  // namespace detail

namespace {

std::string ErrnoText(int code) { return std::error_code(code, std::generic_category()).message(); }

// Turns lseek-style arguments into an absolute position, or -1 for an unknown whence, an overflow
// or a place before the start. With current 10 and size 100, SEEK_CUR with -4 gives 6, and
// SEEK_END with 5 gives 105: a place past the end is allowed, and reads there return 0.
std::int64_t NewPosition(std::int64_t current, std::int64_t size, std::int64_t offset, int whence) {
    std::int64_t base = 0;
    switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = current; break;
        case SEEK_END: base = size; break;
        default: return -1;
    }
    // Tested by subtraction, because the sum itself would overflow. A negative offset needs no
    // test while the base is zero or more.
    if ((offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset)) return -1;
    const std::int64_t target = base + offset;
    return target < 0 ? -1 : target;
}

// A byte range of an open file, read with pread so readers never share a position.
class FdReader final : public VideoClipReader {
public:
    FdReader(std::shared_ptr<detail::SharedFd> fd, std::int64_t size) : fd_(std::move(fd)), size_(size) {}

    int Read(std::uint8_t* buffer, int size) override {
        if (size <= 0 || pos_ >= size_) return 0;
        // Ends at the recorded size even if the file has grown since: at 90 of 100, a request for
        // 64 bytes asks for 10.
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size, size_ - pos_));
        for (;;) {
            const ssize_t n = ::pread(fd_->fd, buffer, want, static_cast<off_t>(pos_));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return -1;
            pos_ += n;
            return static_cast<int>(n);
        }
    }
    std::int64_t Seek(std::int64_t offset, int whence) override {
        const std::int64_t target = NewPosition(pos_, size_, offset, whence);
        if (target >= 0) pos_ = target;
        return target;
    }
    std::int64_t Size() const override { return size_; }

private:
    std::shared_ptr<detail::SharedFd> fd_;
    std::int64_t size_;
    std::int64_t pos_ = 0;
};

// An uncompressed package entry, read in place through its own libzip file.
class ZipEntryReader final : public VideoClipReader {
public:
    // Takes over the opened `file` and shares the archive, which must stay open until the
    // destructor has closed the file.
    ZipEntryReader(std::shared_ptr<detail::ZipArchive> archive, zip_file_t* file, std::int64_t size)
        : archive_(std::move(archive)), file_(file), size_(size) {}
    ~ZipEntryReader() override {
        // The lock ends with this body, before archive_ is released, so the mutex cannot be
        // destroyed while held.
        std::lock_guard lock(archive_->mutex);
        zip_fclose(file_);
    }
    ZipEntryReader(const ZipEntryReader&) = delete;
    ZipEntryReader& operator=(const ZipEntryReader&) = delete;

    int Read(std::uint8_t* buffer, int size) override {
        if (size <= 0 || pos_ >= size_) return 0;
        std::lock_guard lock(archive_->mutex);
        const zip_int64_t n = zip_fread(file_, buffer, static_cast<zip_uint64_t>(size));
        if (n < 0) return -1;
        pos_ += n;
        return static_cast<int>(n);
    }
    std::int64_t Seek(std::int64_t offset, int whence) override {
        const std::int64_t target = NewPosition(pos_, size_, offset, whence);
        if (target < 0) return -1;
        // The libzip file goes no further than the entry's end, while pos_ keeps the place asked
        // for: size 100 and target 105 put the file at 100, and Read returns 0 by pos_ alone.
        const std::int64_t clamped = std::min(target, size_);
        std::lock_guard lock(archive_->mutex);
        if (zip_fseek(file_, clamped, SEEK_SET) != 0) return -1;
        // Set only after libzip has moved, so a failed seek leaves pos_ as it was.
        pos_ = target;
        return target;
    }
    std::int64_t Size() const override { return size_; }

private:
    std::shared_ptr<detail::ZipArchive> archive_;
    zip_file_t* file_;
    std::int64_t size_;
    std::int64_t pos_ = 0;
};

// Unpacks a compressed entry into a temporary file that is unlinked at once:
// it lives exactly as long as the descriptor, so nothing is left behind.
std::shared_ptr<detail::SharedFd> Unpack(detail::ZipArchive& archive, std::uint64_t index, std::int64_t size,
                                         const std::atomic<bool>* cancel, std::string& error) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zirko-clip-XXXXXX").string();
    // mkostemp writes the chosen name into its argument, so it needs a writable, null-ended copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot make a temporary file: " + ErrnoText(errno);
        return nullptr;
    }
    ::unlink(name.data());
    // From here on each failing return closes the descriptor, and with the name gone that also
    // frees the disk space.
    auto shared = std::make_shared<detail::SharedFd>(fd);

    // Held for the whole unpacking, so other readers of this archive wait until it ends.
    std::lock_guard lock(archive.mutex);
    zip_file_t* file = zip_fopen_index(archive.zip, index, 0);
    if (file == nullptr) {
        error = std::string("cannot open the package entry: ") + zip_strerror(archive.zip);
        return nullptr;
    }
    std::vector<char> chunk(1 << 16);
    std::int64_t written = 0;
    for (;;) {
        // Asked before each chunk, so at most 64 KiB are unpacked after a cancel is seen to be
        // due.
        if (cancel != nullptr && cancel->load()) {
            zip_fclose(file);
            error = "cancelled";
            return nullptr;
        }
        const zip_int64_t n = zip_fread(file, chunk.data(), chunk.size());
        if (n < 0) {
            error = std::string("cannot read the package entry: ") + zip_file_strerror(file);
            zip_fclose(file);
            return nullptr;
        }
        if (n == 0) break;
        // Stop at once rather than fill the disk with what the directory did not declare.
        if (n > size - written) {
            error = "the package entry is longer than its directory says";
            zip_fclose(file);
            return nullptr;
        }
        // write may take fewer bytes than offered, so the loop goes on from `off` until the chunk
        // is out.
        for (zip_int64_t off = 0; off < n;) {
            const ssize_t w = ::write(fd, chunk.data() + off, static_cast<std::size_t>(n - off));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                error = "cannot unpack the package entry: " + ErrnoText(errno);
                zip_fclose(file);
                return nullptr;
            }
            off += w;
        }
        written += n;
    }
    zip_fclose(file);
    if (written != size) {
        error = "the package entry is shorter than its directory says";
        return nullptr;
    }
    return shared;
}

}  // namespace

VideoClip::VideoClip(std::string name, Kind kind, std::int64_t size)
    : name_(std::move(name)), kind_(kind), size_(size) {}

VideoClip::~VideoClip() = default;

std::shared_ptr<VideoClip> VideoClip::FromFile(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + ErrnoText(errno);
        return nullptr;
    }
    auto shared = std::make_shared<detail::SharedFd>(fd);
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file checked is the one read later even
    // if the path is replaced.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + " is not a regular file";
        return nullptr;
    }
    std::shared_ptr<VideoClip> clip(
        new VideoClip(std::filesystem::path(path).filename().string(), Kind::File, st.st_size));
    clip->fd_ = std::move(shared);
    return clip;
}

std::unique_ptr<VideoClipReader> VideoClip::OpenReader(const std::atomic<bool>* cancel, std::string& error) const {
    switch (kind_) {
        case Kind::File:
            return std::make_unique<FdReader>(fd_, size_);
        case Kind::ZipStored: {
            zip_file_t* file = nullptr;
            {
                std::lock_guard lock(archive_->mutex);
                file = zip_fopen_index(archive_->zip, entryIndex_, 0);
                if (file == nullptr) {
                    error = std::string("cannot open the package entry: ") + zip_strerror(archive_->zip);
                    return nullptr;
                }
            }
            return std::make_unique<ZipEntryReader>(archive_, file, size_);
        }
        case Kind::ZipCompressed: {
            // The first caller unpacks while others wait here; later ones share the descriptor. A
            // failure or a cancel leaves fd_ empty, so the next call tries again.
            std::lock_guard lock(unpackMutex_);
            if (!fd_) {
                auto unpacked = Unpack(*archive_, entryIndex_, size_, cancel, error);
                if (!unpacked) return nullptr;
                fd_ = std::move(unpacked);
            }
            // Unpacking left the descriptor's own position at the end, which does not matter, as
            // pread is given its position.
            return std::make_unique<FdReader>(fd_, size_);
        }
    }
    error = "unknown clip kind";
    return nullptr;
}

}  // namespace platform
