#pragma once
// The stream resolver over yt-dlp, started with an argument vector (no
// shell) on a named worker thread, one resolution at a time. Its JSON
// manifest is read from its standard output (bounded). When the program is
// not installed every resolution answers "not available". A run has an
// overall deadline. The worker starts with the first resolution; destroying
// the resolver kills a running yt-dlp and joins the worker.
//
// The program runs in a process group of its own, killed as a whole. The
// child is only ever signalled while it has not been reaped, so a pid the
// system has given to another process is never hit.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/StreamResolver.h"
#include "platform/WorkerThread.h"

namespace platform {

class StreamResolverYtDlp final : public StreamResolver {
public:
    struct Options {
        // A name looked up on PATH, or a path.
        std::string program = "yt-dlp";
        std::size_t maxOutputBytes = 32u << 20;
        // A run still going after this long is killed and the resolution
        // fails, so one hung run cannot hold up the ones after it.
        std::chrono::milliseconds deadline = std::chrono::minutes(2);
    };

    StreamResolverYtDlp();
    explicit StreamResolverYtDlp(Options options);
    ~StreamResolverYtDlp() override;
    StreamResolverYtDlp(const StreamResolverYtDlp&) = delete;
    StreamResolverYtDlp& operator=(const StreamResolverYtDlp&) = delete;

    // The program is installed (found on PATH, or an executable path).
    bool IsAvailable() const;
    StreamResolveOperationPtr Resolve(const std::string& watchUrl) override;
    // For tests and tools: waits until every resolution asked for so far has
    // finished (their operations turn done at the next PollFrame). False on time-out.
    bool WaitUntilIdle(std::chrono::milliseconds timeout);

    // The argument vector for one watch address.
    std::vector<std::string> Arguments(const std::string& watchUrl) const;
    // Reads yt-dlp's single-video JSON: its "formats", or the object itself when it has none.
    static std::optional<StreamManifest> ParseManifest(std::string_view json, std::string& error);
    // Where `program` is found: itself when it holds a "/", else the first executable on PATH.
    static std::optional<std::string> FindProgram(const std::string& program);

private:
    struct Job {
        StreamResolveOperationPtr operation;
        std::string address;
    };
    void Work(std::stop_token stop);
    // Runs the program; its standard output, or empty with `error` set.
    std::optional<std::string> Run(const std::string& address, std::string& error);
    // Kills the running child's process group, if a child is running.
    void KillChild();

    Options options_;
    std::mutex jobsMutex_;
    std::condition_variable_any jobsReady_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    std::condition_variable_any idle_;
    std::mutex childMutex_;
    pid_t child_ = -1;  // a child not yet reaped, -1 otherwise
    bool stopping_ = false;
    WorkerThread worker_;  // last
};

}  // namespace platform
