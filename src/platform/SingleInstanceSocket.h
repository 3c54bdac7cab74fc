#pragma once
// One running viewer per data folder. The first instance listens on a Unix
// socket in the data folder (mode 0600, refusing peers of another user); a
// later one hands its request to it as one line "ENTRY TEXT\n" and stops.
// A line must be valid UTF-8 without control characters, at most
// kMaxLineBytes long, and name one of the entries the listener accepts;
// anything else is refused. The handler runs on the listener's own thread,
// so it only hands the request on (to the engine's message inbox, say).
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WorkerThread.h"

namespace platform {

class SingleInstanceSocket {
public:
    static constexpr std::size_t kMaxLineBytes = 4096;
    static constexpr const char* kFileName = "zirko-viewer.sock";
    static constexpr const char* kAccepted = "OK";
    static constexpr const char* kRefused = "REFUSED";

    using Handler = std::function<void(std::string entry, std::string text)>;

    struct Options {
        std::string path;
        std::vector<std::string> entries;
        std::size_t maxLineBytes = kMaxLineBytes;
        // How long a connected peer may take to send its line.
        int readTimeoutMillis = 2000;
    };

    enum class Outcome {
        Listening,       // this is the first instance
        AnotherRuns,     // an instance answers on the socket
        Unavailable,     // no socket: too long a path, or a file there that is not ours
    };

    // Listens at options.path unless an instance already answers there. A
    // socket left by an instance that is gone is replaced; a file that is not
    // a socket of this user with mode 0600 is left alone (Unavailable).
    static std::unique_ptr<SingleInstanceSocket> Listen(const Options& options, Handler handler, Outcome& outcome,
                                                        std::string& error);
    // Hands one request to the instance listening at `path`; true once it accepted the line.
    static bool Send(const std::string& path, std::string_view entry, std::string_view text, std::string& error,
                     int timeoutMillis = 5000);
    // The entry and text of a line (without its "\n"), when it is well formed for these entries.
    static bool ParseLine(std::string_view line, const std::vector<std::string>& entries, std::size_t maxLineBytes,
                          std::string& entry, std::string& text);
    // The socket file is one this user may talk to: a socket, owned by this user, no access for others.
    static bool IsOwnSocket(const std::string& path, std::string& error);

    ~SingleInstanceSocket();
    SingleInstanceSocket(const SingleInstanceSocket&) = delete;
    SingleInstanceSocket& operator=(const SingleInstanceSocket&) = delete;

    const std::string& path() const { return options_.path; }
    // Lines refused so far (for logs and tests).
    std::size_t refusedCount() const { return refused_.load(); }

private:
    SingleInstanceSocket(Options options, Handler handler, int fd, int wakeRead, int wakeWrite);
    void Run(const std::stop_token& stop);
    void Serve(int client);

    Options options_;
    Handler handler_;
    int fd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<std::size_t> refused_{0};
    WorkerThread thread_;
};

}  // namespace platform
