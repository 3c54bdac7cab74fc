#pragma once
// Whole-file writes that never leave a torn file: the bytes go to a sibling
// temporary, are flushed to disk, and the temporary is renamed over the target.
// A crash or a failed write leaves the previous file as it was.
//
// Writers of one target must not overlap (the temporary's name is fixed, so a
// stale one left by a crash is simply overwritten by the next write, and the
// one writer of a file removes it at start with RemoveStaleTemp).
#include <string>
#include <string_view>

namespace platform {

// Outcome of a file operation; `error` says what failed.
struct FileResult {
    bool ok = true;
    std::string error;

    explicit operator bool() const noexcept { return ok; }
    static FileResult Ok() { return {}; }
    static FileResult Fail(std::string message) { return {false, std::move(message)}; }
};

struct FileRead {
    enum class Status { Ok, Missing, Failed };
    Status status = Status::Failed;
    std::string bytes;
    std::string error;

    explicit operator bool() const noexcept { return status == Status::Ok; }
};

class AtomicFile {
public:
    // Replaces `path` with `bytes` (text or binary) atomically.
    static FileResult Write(const std::string& path, std::string_view bytes);
    // The whole file; Missing when it does not exist.
    static FileRead Read(const std::string& path);
    // Removes the file; a missing file is no failure.
    static FileResult Remove(const std::string& path);
    // The sibling a write goes through first ("<path>.tmp").
    static std::string TempPathFor(const std::string& path);
    // Removes the temporary a killed write left; only while no write of
    // `path` can be in flight. A missing temporary is no failure.
    static FileResult RemoveStaleTemp(const std::string& path);
};

}  // namespace platform
