/*
 * Replaces, reads and deletes whole files through POSIX calls and reports failures as text built
 * from errno. Write gets a descriptor from CreateTemp, fills it, syncs it, closes it, renames it
 * over the target and then syncs the folder; a failure after the temporary is made deletes it
 * again. CreateTemp and IsTempOf build on the same suffix, length and alphabet, which is how
 * RemoveStaleTemp recognises what an interrupted Write left. No state is kept between calls.
 */
#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>

#include "platform/SecureRandom.h"

namespace platform {

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

// Closes on scope exit; Close() reports the close error of a written file.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // fd_ becomes -1 even when close fails, so the destructor cannot close the same number again
    // after the system has given it to another open file.
    int Close() {
        int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can be opened as a
// folder in each case.
std::string ParentFolder(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// One write may take fewer bytes than asked, so the loop moves on by what was taken until nothing
// is left. `err` is set only on failure.
bool WriteAll(int fd, std::string_view bytes, int& err) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the rename itself durable. Some file systems refuse fsync on folders;
// the file is in place by then, so that is not reported.
void SyncFolder(const std::string& folder) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
}

constexpr std::string_view kTempSuffix = ".tmp";
// IsTempOf checks for exactly this many characters, so after a change here it no longer matches
// temporaries left with the former length.
constexpr std::size_t kUniqueChars = 6;
constexpr std::string_view kUniqueAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string BaseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string AtomicFile::TempPathFor(const std::string& path) { return path + std::string(kTempSuffix); }

int AtomicFile::CreateTemp(const std::string& path, std::string& temp) {
    // Few tries: a clash of six random characters means something is wrong.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::array<std::uint8_t, kUniqueChars> bytes{};
        try {
            SecureRandom::FillFromSystem(bytes);
        } catch (const std::exception&) {
            // Callers learn the cause only through errno, so the exception is turned into one.
            errno = EAGAIN;
            return -1;
        }
        std::string unique;
        // Each byte picks one of 62 characters by remainder: 200 gives index 14, 'O'.
        for (std::uint8_t b : bytes) unique += kUniqueAlphabet[b % kUniqueAlphabet.size()];
        temp = path + "." + unique + std::string(kTempSuffix);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a name already taken is worth another try; other errors, such as a missing folder,
        // would come back for any name.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// For "/d/a.json" this accepts "a.json.tmp" and "a.json.Ab3xYz.tmp", but not
// "a.json.bak.Ab3xYz.tmp", which belongs to another file.
bool AtomicFile::IsTempOf(const std::string& path, std::string_view name) {
    const std::string base = BaseName(path);
    if (name == base + std::string(kTempSuffix)) return true;  // an older build's fixed name
    // The exact length (6 + 1 + 6 + 4 = 17 for "a.json") is checked first, which keeps the index
    // and the substr calls below in range.
    if (name.size() != base.size() + 1 + kUniqueChars + kTempSuffix.size()) return false;
    if (name.substr(0, base.size()) != base || name[base.size()] != '.') return false;
    if (name.substr(name.size() - kTempSuffix.size()) != kTempSuffix) return false;
    for (char c : name.substr(base.size() + 1, kUniqueChars)) {
        if (kUniqueAlphabet.find(c) == std::string_view::npos) return false;
    }
    return true;
}

FileResult AtomicFile::RemoveStaleTemp(const std::string& path) {
    const std::string folder = ParentFolder(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        // A folder that does not exist holds no temporaries.
        if (errno == ENOENT) return FileResult::Ok();
        return FileResult::Fail("cannot list " + folder + ": " + ErrnoText(errno));
    }
    FileResult result = FileResult::Ok();
    while (dirent* entry = ::readdir(dir)) {
        if (!IsTempOf(path, entry->d_name)) continue;
        // The sweep goes on after a failure and `result` keeps the first one. A file that is
        // already gone counts as deleted.
        if (::unlinkat(::dirfd(dir), entry->d_name, 0) != 0 && errno != ENOENT && result) {
            result = FileResult::Fail("cannot delete " + folder + "/" + entry->d_name + ": " + ErrnoText(errno));
        }
    }
    ::closedir(dir);
    return result;
}

FileResult AtomicFile::Write(const std::string& path, std::string_view bytes) {
    std::string temp;
    Fd fd(CreateTemp(path, temp));
    if (!fd.valid()) return FileResult::Fail("cannot create a temporary for " + path + ": " + ErrnoText(errno));

    int err = 0;
    bool written = WriteAll(fd.get(), bytes, err);
    // The bytes must reach the disk before the rename; otherwise a crash could leave the target's
    // name on a file with missing contents.
    if (written && ::fsync(fd.get()) != 0) {
        err = errno;
        written = false;
    }
    // Close runs even after a failed write, but its error counts only when nothing failed before
    // it, so `err` keeps the first cause.
    if (fd.Close() != 0 && written) {
        err = errno;
        written = false;
    }
    if (!written) {
        ::unlink(temp.c_str());
        return FileResult::Fail("cannot write " + temp + ": " + ErrnoText(err));
    }
    // rename cannot cross file systems, which is why the temporary sits beside its target.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved first, because the unlink may overwrite errno.
        err = errno;
        ::unlink(temp.c_str());
        return FileResult::Fail("cannot replace " + path + ": " + ErrnoText(err));
    }
    SyncFolder(ParentFolder(path));
    return FileResult::Ok();
}

FileRead AtomicFile::Read(const std::string& path) {
    FileRead result;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        int err = errno;
        // Missing lets a caller tell a file that was never made from one that is there but cannot
        // be opened.
        result.status = err == ENOENT ? FileRead::Status::Missing : FileRead::Status::Failed;
        result.error = "cannot open " + path + ": " + ErrnoText(err);
        return result;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        result.error = "cannot read " + path + ": not a regular file";
        return result;
    }
    // The size is only a hint for the allocation; the loop reads to the end of the file even if
    // its length changes meanwhile.
    result.bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = "cannot read " + path + ": " + ErrnoText(errno);
            // A failed read hands out no partial contents.
            result.bytes.clear();
            return result;
        }
        if (n == 0) break;
        result.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    // Set only here, so the returns above for a file that did open leave the default, Failed.
    result.status = FileRead::Status::Ok;
    return result;
}

FileResult AtomicFile::Remove(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return FileResult::Fail("cannot delete " + path + ": " + ErrnoText(errno));
    return FileResult::Ok();
}

}  // namespace platform
