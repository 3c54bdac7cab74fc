#pragma once
// A video clip: the bytes of one MP4, in a plain file, in an uncompressed
// entry of a package (read in place), or in a compressed entry (unpacked on
// first use into an anonymous temporary file that is gone once nothing reads
// it). Shared as std::shared_ptr<VideoClip>: whoever decodes it keeps its
// bytes alive, also after its package was released. Readers are opened on
// worker threads; each has its own position.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

namespace detail {
struct ZipArchive;
struct SharedFd;
}

// Sequential and random access to a clip's bytes, for one decoder.
class VideoClipReader {
public:
    virtual ~VideoClipReader() = default;
    // Up to `size` bytes; 0 at the end; negative on a read error.
    virtual int Read(std::uint8_t* buffer, int size) = 0;
    // Moves to `offset` from SEEK_SET, SEEK_CUR or SEEK_END; the new position, or -1.
    virtual std::int64_t Seek(std::int64_t offset, int whence) = 0;
    virtual std::int64_t Size() const = 0;
};

class VideoClip {
public:
    // A clip over a plain file, opened now (the clip keeps it open).
    static std::shared_ptr<VideoClip> FromFile(const std::string& path, std::string& error);

    ~VideoClip();
    VideoClip(const VideoClip&) = delete;
    VideoClip& operator=(const VideoClip&) = delete;

    // The asset's name in its package (the file name for a plain file).
    const std::string& name() const { return name_; }
    std::int64_t byteSize() const { return size_; }

    // Set when its package was released together with what was loaded from
    // it: players refuse to prepare it from then on; one already decoding it
    // goes on.
    bool released() const { return released_.load(); }
    void MarkReleased() { released_.store(true); }

    // Thread-safe. A compressed entry is unpacked by the first call; `cancel`
    // (may be null) stops that early.
    std::unique_ptr<VideoClipReader> OpenReader(const std::atomic<bool>* cancel, std::string& error) const;

private:
    friend class ResourcePackage;
    enum class Kind { File, ZipStored, ZipCompressed };

    VideoClip(std::string name, Kind kind, std::int64_t size);

    std::string name_;
    Kind kind_;
    std::int64_t size_;
    std::atomic<bool> released_{false};
    mutable std::shared_ptr<detail::SharedFd> fd_;  // File; ZipCompressed once unpacked (under unpackMutex_)
    std::shared_ptr<detail::ZipArchive> archive_;  // ZipStored, ZipCompressed
    std::uint64_t entryIndex_ = 0;
    mutable std::mutex unpackMutex_;
};

using VideoClipPtr = std::shared_ptr<VideoClip>;

// What a decoder opens: a clip, or an address (http or https, or a local file).
struct VideoSource {
    VideoClipPtr clip;
    std::string address;
    bool empty() const { return !clip && address.empty(); }
};

}  // namespace platform
