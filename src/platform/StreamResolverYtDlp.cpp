/*
 * Resolves a watch address by running an outside program and turning its JSON output into a
 * manifest. Resolve answers refused addresses and a missing program at once and queues the rest;
 * one worker takes the jobs in order, runs the child, parses what it printed and passes the
 * outcome to Finish. jobsMutex_ guards the queue and the busy flag, childMutex_ the child's pid
 * and the stopping flag. The destructor sets that flag before it kills, then stops and joins the
 * worker.
 */
#include "platform/StreamResolverYtDlp.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/JsonText.h"

extern char** environ;

namespace platform {

namespace {

std::string ErrnoText(int code) { return std::error_code(code, std::generic_category()).message(); }

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    // The access check alone would also pass a directory that may be entered, hence the
    // regular-file test.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Owns both ends of a pipe and closes what is still open, so the early returns in Run release them
// too.
struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
    bool Open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    void CloseWrite() {
        if (write >= 0) ::close(write);
        // Keeps the destructor from closing a number that may by then belong to another file.
        write = -1;
    }
};

std::string LastLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // The trailing line ends are gone by now; otherwise a text ending in one would give an empty
    // last line.
    const auto nl = text.rfind('\n');
    return nl == std::string::npos ? text : text.substr(nl + 1);
}

// A missing key counts as empty text, and so does a value of another type, such as null.
std::string TextOr(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return (it != object.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

double NumberOr(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return (it != object.end() && it->is_number()) ? it->get<double>() : 0.0;
}

bool CodecPresent(const nlohmann::json& object, const char* key) {
    const std::string codec = TextOr(object, key);
    return !codec.empty() && codec != "none";
}

}  // namespace

StreamResolverYtDlp::StreamResolverYtDlp() : StreamResolverYtDlp(Options{}) {}

StreamResolverYtDlp::StreamResolverYtDlp(Options options)
    : options_(std::move(options)) {}

void StreamResolverYtDlp::KillChild() {
    std::lock_guard lock(childMutex_);
    // Its group, and the child itself should it have left the group.
    if (child_ > 0) {
        ::kill(-child_, SIGKILL);
        ::kill(child_, SIGKILL);
    }
}

StreamResolverYtDlp::~StreamResolverYtDlp() {
    {
        std::lock_guard lock(childMutex_);
        // Run spawns under this same lock, which leaves two cases: the child is already recorded
        // and KillChild reaches it, or Run sees the flag and starts none.
        stopping_ = true;
    }
    KillChild();
    worker_.RequestStop();
    jobsReady_.notify_all();
    // The worker uses the mutexes, the queue and the options, so it must be gone before they are
    // destroyed.
    worker_.Join();
}

bool StreamResolverYtDlp::IsAvailable() const { return FindProgram(options_.program).has_value(); }

std::optional<std::string> StreamResolverYtDlp::FindProgram(const std::string& program) {
    if (program.empty()) return std::nullopt;
    if (program.find('/') != std::string::npos) {
        if (IsExecutableFile(program)) return program;
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        // An empty entry means the current directory: "/bin::/opt" is searched as /bin, then ".",
        // then /opt.
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        if (IsExecutableFile(candidate)) return candidate;
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

bool StreamResolverYtDlp::WaitUntilIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(jobsMutex_);
    // The job being run has already left the queue, so an empty queue alone would not mean idle.
    return idle_.wait_for(lock, timeout, [this] { return jobs_.empty() && !busy_; });
}

std::vector<std::string> StreamResolverYtDlp::Arguments(const std::string& watchUrl) const {
    // "--" ends the options, so the address can never be read as one.
    return {options_.program, "--ignore-config",  "--dump-single-json", "--no-playlist", "--no-warnings",
            "--skip-download", "--socket-timeout", "30",                 "--",            watchUrl};
}

StreamResolveOperationPtr StreamResolverYtDlp::Resolve(const std::string& watchUrl) {
    auto operation = std::make_shared<StreamResolveOperation>(watchUrl);
    if (!IsWatchAddress(watchUrl)) {
        Finish(operation, std::nullopt, "refused address: " + watchUrl);
        return operation;
    }
    if (!IsAvailable()) {
        Finish(operation, std::nullopt, kNotAvailable);
        return operation;
    }
    {
        std::lock_guard lock(jobsMutex_);
        jobs_.push_back(Job{operation, watchUrl});
        // The worker starts with the first resolution: most runs never need one.
        if (!worker_.Joinable()) {
            // jobsMutex_ is held here, so two callers cannot both find no worker and start one
            // each.
            worker_ = WorkerThread("StreamResolve", [this](std::stop_token stop) { Work(std::move(stop)); });
        }
    }
    jobsReady_.notify_one();
    return operation;
}

void StreamResolverYtDlp::Work(std::stop_token stop) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(jobsMutex_);
            // A stop request ends the wait as well, and the check below puts it before jobs still
            // queued.
            jobsReady_.wait(lock, stop, [this] { return !jobs_.empty(); });
            if (stop.stop_requested()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set in the same locked step as the pop, so WaitUntilIdle sees no gap between the
            // two.
            busy_ = true;
        }
        std::string error;
        auto output = Run(job.address, error);
        if (stop.stop_requested()) return;
        std::optional<StreamManifest> manifest;
        if (output) manifest = ParseManifest(*output, error);
        if (manifest) error.clear();
        // Comes before busy_ is cleared, so whoever sees the resolver idle knows the result is
        // ready for the next PollFrame.
        Finish(job.operation, std::move(manifest), std::move(error));
        {
            std::lock_guard lock(jobsMutex_);
            busy_ = false;
        }
        idle_.notify_all();
    }
}

// Works in stages: make the pipes, spawn, drain both outputs, wait for the end, kill if needed,
// reap, and only then judge the outcome.
std::optional<std::string> StreamResolverYtDlp::Run(const std::string& address, std::string& error) {
    Pipe out;
    Pipe err;
    if (!out.Open() || !err.Open()) {
        error = "cannot make a pipe: " + ErrnoText(errno);
        return std::nullopt;
    }
    std::vector<std::string> argv = Arguments(address);
    std::vector<char*> args;
    // These pointers lead into argv's strings, so argv must stay unchanged until the spawn is
    // over.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Input from /dev/null ends at once, so the program can neither wait for typing nor take the
    // parent's input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write, 1);
    posix_spawn_file_actions_adddup2(&actions, err.write, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t noSignals;
    // A blocked signal mask and an ignored SIGPIPE would pass on to the new program; it starts
    // with nothing blocked and SIGPIPE at its default.
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(&attr, &noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Its own process group: a kill reaches what it started too.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr,
                             static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP));

    pid_t pid = -1;
    int rc = 0;
    {
        std::lock_guard lock(childMutex_);
        // Spawning and recording the pid under one lock leaves no moment at which a child runs
        // that KillChild cannot see.
        rc = stopping_ ? ECANCELED : ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
        if (rc == 0) child_ = pid;
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // A pipe reports its end only when no writer is left, so with the parent's own write ends open
    // the loop below would run until the deadline.
    out.CloseWrite();
    err.CloseWrite();
    if (rc != 0) {
        // posix_spawnp returns its error code rather than setting errno. ENOENT covers a program
        // removed since Resolve looked for it.
        error = rc == ENOENT ? std::string(kNotAvailable) : "cannot start " + options_.program + ": " + ErrnoText(rc);
        return std::nullopt;
    }

    std::string stdoutText;
    std::string stderrText;
    bool tooLong = false;
    bool late = false;
    const auto deadline = std::chrono::steady_clock::now() + options_.deadline;
    // Both pipes are watched together: reading one to its end first could leave the child blocked
    // on the other once that is full.
    std::array<pollfd, 2> fds{pollfd{out.read, POLLIN, 0}, pollfd{err.read, POLLIN, 0}};
    std::array<char, 1 << 15> chunk{};
    int open = 2;
    while (open > 0) {
        // Rounded up, so a rest of 0.4 ms waits 1 ms instead of being cut to 0 and taken for the
        // deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            late = true;
            break;
        }
        // Waiting at most a minute at a time keeps a long deadline within int; the loop then works
        // out the rest anew.
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::min<std::int64_t>(left.count(), 60000)));
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready == 0) continue;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // poll skips negative descriptors, so the finished stream keeps its slot and index
                // 0 still means standard output. The Pipe closes the descriptor itself.
                fds[i].fd = -1;
                --open;
                continue;
            }
            std::string& sink = i == 0 ? stdoutText : stderrText;
            // Standard output over its cap fails the run. Error text is only cut at 64 KiB, and
            // reading goes on so that the child does not block: with 65000 bytes held, 1000 more
            // add 536.
            const std::size_t cap = i == 0 ? options_.maxOutputBytes : 64u << 10;
            if (sink.size() + static_cast<std::size_t>(n) > cap) {
                if (i == 0) tooLong = true;
                sink.append(chunk.data(), cap - std::min(cap, sink.size()));
            } else {
                sink.append(chunk.data(), static_cast<std::size_t>(n));
            }
        }
        if (tooLong) break;
    }
    // Wait for the end without reaping, then reap under the lock: while the
    // child can still be signalled its pid cannot have gone to another process.
    // A child that closed its output but runs on is held to the deadline too.
    auto ended = [pid] {
        // With WNOHANG, si_pid stays 0 while the child still runs. A failed waitid counts as
        // ended, so the loop below cannot go on for its sake.
        siginfo_t info{};
        int got = 0;
        while ((got = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG)) < 0 &&
               errno == EINTR) {
        }
        return got < 0 || info.si_pid == pid;
    };
    if (!tooLong && !late) {
        while (!ended()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                late = true;
                break;
            }
            ::poll(nullptr, 0, static_cast<int>(std::min<std::int64_t>(left.count(), 10)));
        }
    }
    if (tooLong || late) KillChild();
    siginfo_t info{};
    // Blocks without childMutex_, so the destructor can still take it and kill the child
    // meanwhile.
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    int status = 0;
    {
        std::lock_guard lock(childMutex_);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Cleared in the same locked step as the reaping, since from then on the system may give
        // the pid to another process.
        child_ = -1;
    }
    // Time and length are judged before the exit status; a child killed for either would otherwise
    // be reported as a plain failure.
    if (late) {
        error = options_.program + " took longer than " + std::to_string(options_.deadline.count()) + " ms";
        return std::nullopt;
    }
    if (tooLong) {
        error = options_.program + " wrote more than " + std::to_string(options_.maxOutputBytes) + " bytes";
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string why = LastLine(stderrText);
        error = options_.program + " failed" + (why.empty() ? std::string() : ": " + why);
        return std::nullopt;
    }
    return stdoutText;
}

std::optional<StreamManifest> StreamResolverYtDlp::ParseManifest(std::string_view json, std::string& error) {
    const auto parsed = JsonText::Parse(json, JsonDuplicateKeys::KeepLast);
    if (!parsed || !parsed->is_object()) {
        error = "the stream manifest is not a JSON object";
        return std::nullopt;
    }
    const nlohmann::json& root = *parsed;
    StreamManifest manifest;
    auto add = [&](const nlohmann::json& f) {
        if (!f.is_object()) return;
        const std::string protocol = TextOr(f, "protocol");
        // An entry that names no protocol is kept.
        if (!protocol.empty() && protocol != "https" && protocol != "http") return;  // segmented streams
        StreamFormat s;
        s.url = TextOr(f, "url");
        if (s.url.empty()) return;
        s.container = TextOr(f, "ext");
        s.hasVideo = CodecPresent(f, "vcodec");
        s.hasAudio = CodecPresent(f, "acodec");
        // Clamped before the cast, because converting a double beyond int's range is undefined:
        // 1e12 becomes 1000000 and -5 becomes 0.
        s.height = static_cast<int>(std::clamp(NumberOr(f, "height"), 0.0, 1.0e6));
        s.bitrate = NumberOr(f, "tbr");
        manifest.streams.push_back(std::move(s));
    };
    const auto formats = root.find("formats");
    if (formats != root.end() && formats->is_array()) {
        for (const auto& f : *formats) add(f);
    } else {
        add(root);
    }
    // A manifest without streams still counts as a success here; BestMuxedMp4 then gives none.
    return manifest;
}

}  // namespace platform
