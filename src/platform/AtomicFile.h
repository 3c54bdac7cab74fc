#pragma once
// Whole-file writes that never leave a torn file: the bytes go to a sibling
// temporary, are flushed to disk, and the temporary is renamed over the target.
// A crash or a failed write leaves the previous file as it was.
//
// A temporary has a name no one can guess ("<path>.XXXXXX.tmp"), is made
// afresh (never an existing file, never through a symbolic link) and only
// the owner may read it (0600), so the file it becomes is the owner's alone
// too. A killed write leaves its temporary behind; the one writer of a file
// removes those at start with RemoveStaleTemp.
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
    // The fixed sibling name older builds wrote through ("<path>.tmp"); every
    // temporary's name ends as this one does.
    static std::string TempPathFor(const std::string& path);
    // Makes a fresh temporary beside `path` for writing (O_EXCL, O_NOFOLLOW,
    // mode 0600) and returns its descriptor, or -1 with errno set. `temp`
    // receives its path.
    static int CreateTemp(const std::string& path, std::string& temp);
    // Whether `name` (a name in the folder of `path`) is one of the
    // temporaries of `path`, of this build or of an older one.
    static bool IsTempOf(const std::string& path, std::string_view name);
    // Removes the temporaries killed writes left; only while no write of
    // `path` can be in flight. None at all is no failure.
    static FileResult RemoveStaleTemp(const std::string& path);
};

}  // namespace platform
