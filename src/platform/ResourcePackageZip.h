#pragma once
// The shared pieces behind packages and their clips: an open ZIP archive
// (libzip handles are not thread-safe, so every use takes its lock) and an
// open file descriptor read with pread. Included by platform sources only.
#include <zip.h>

#include <cstdint>
#include <mutex>

namespace platform::detail {

struct ZipArchive {
    explicit ZipArchive(zip_t* z) : zip(z) {}
    ~ZipArchive() {
        if (zip != nullptr) zip_discard(zip);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    std::mutex mutex;
    zip_t* zip;
};

struct SharedFd {
    explicit SharedFd(int d) : fd(d) {}
    ~SharedFd();
    SharedFd(const SharedFd&) = delete;
    SharedFd& operator=(const SharedFd&) = delete;

    int fd;
};

}  // namespace platform::detail
