/*
 * Listens on a Unix socket as the first instance, or passes one request line to the instance that
 * does. Listen makes the object, whose thread stays in Run, accepts one client at a time and has
 * Serve read the line, check it with ParseLine, call the handler and answer. Send puts its own
 * line through the same ParseLine before it writes and waits for the answer. A pipe lets the
 * destructor wake the thread from its poll.
 */
#include "platform/SingleInstanceSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Debug.h"

namespace platform {

namespace {

// Reads errno, so call it before close or unlink can change the value.
std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool FillAddress(const std::string& path, sockaddr_un& address, std::string& error) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path must leave room for the ending zero, which the memset above supplies: with Linux's
    // 108 byte sun_path the longest path is 107 bytes.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        error = "the socket path is empty or longer than " + std::to_string(sizeof address.sun_path - 1) + " bytes";
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// A connected stream socket to `path`, or -1 with errno kept.
int ConnectTo(const sockaddr_un& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// Also true on a hang-up or socket error, which poll reports unasked; the recv that follows then
// tells which. A timeout gives false, and a signal starts the wait again with the full time.
bool WaitFor(int fd, short events, int millis) {
    pollfd p{fd, events, 0};
    int r = 0;
    do {
        r = ::poll(&p, 1, millis);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // would by default end the process. A partial send is normal, so the loop continues with
        // the rest.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Bytes up to the first "\n" (not included), at most `limit` + 1 of them so an
// overlong line shows; false when the peer stops or times out before one.
bool ReadLine(int fd, std::size_t limit, int millis, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    char buffer[512];
    for (;;) {
        if (!WaitFor(fd, POLLIN, millis)) return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        for (ssize_t i = 0; i < n; ++i) {
            // Whatever followed the newline in this chunk is dropped, so a connection carries one
            // line in each direction.
            if (buffer[i] == '\n') return true;
            // The line itself never grows past limit: with limit 4, "abcd\n" fits, while "abcde\n"
            // stops at the 'e' with tooLong set and line "abcd".
            if (line.size() >= limit) {
                tooLong = true;
                return true;
            }
            line += buffer[i];
        }
    }
}

bool ValidUtf8WithoutControls(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) return false;
            ++i;
            continue;
        }
        // The lead byte gives the length n and the top bits of the code, and each following byte
        // adds six more. C3 A9 starts with 3 and becomes 3 * 64 + 0x29 = 0xE9.
        std::size_t n = 0;
        std::uint32_t code = 0;
        if ((c & 0xE0) == 0xC0) { n = 2; code = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 3; code = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 4; code = c & 0x07; }
        else return false;
        if (i + n > text.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            code = (code << 6) | (b & 0x3F);
        }
        // Refuses a code written in more bytes than it needs: C0 80 decodes to 0, which is below
        // 0x80. Without this a control character could pass in a longer form.
        if ((n == 2 && code < 0x80) || (n == 3 && code < 0x800) || (n == 4 && code < 0x10000)) return false;
        // Surrogates and codes beyond the Unicode range are not valid UTF-8.
        if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        // C1 controls.
        if (code >= 0x80 && code <= 0x9F) return false;
        i += n;
    }
    return true;
}

}  // namespace

bool SingleInstanceSocket::ParseLine(std::string_view line, const std::vector<std::string>& entries,
                                     std::size_t maxLineBytes, std::string& entry, std::string& text) {
    if (line.size() > maxLineBytes || !ValidUtf8WithoutControls(line)) return false;
    // Only the first space separates, so "open a b" gives the entry "open" and the text "a b".
    // Both sides must be non-empty, and the outputs are written only on success.
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0 || space + 1 >= line.size()) return false;
    const std::string_view name = line.substr(0, space);
    bool known = false;
    for (const auto& e : entries) known = known || e == name;
    if (!known) return false;
    entry = std::string(name);
    text = std::string(line.substr(space + 1));
    return true;
}

bool SingleInstanceSocket::IsOwnSocket(const std::string& path, std::string& error) {
    struct stat st {};
    // lstat looks at the path itself, so a symbolic link is refused even when it leads to a
    // socket.
    if (::lstat(path.c_str(), &st) != 0) {
        error = Errno("cannot inspect the socket");
        return false;
    }
    if (!S_ISSOCK(st.st_mode)) {
        error = path + " is not a socket";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        error = path + " belongs to another user";
        return false;
    }
    // Tests the group and other bits: 0600 leaves 0 and passes, 0660 leaves 060 and is refused.
    if ((st.st_mode & 077) != 0) {
        error = path + " is open to other users";
        return false;
    }
    return true;
}

std::unique_ptr<SingleInstanceSocket> SingleInstanceSocket::Listen(const Options& options, Handler handler,
                                                                   Outcome& outcome, std::string& error) {
    // Set first, so each early return below reports Unavailable unless it chose another outcome.
    outcome = Outcome::Unavailable;
    sockaddr_un address{};
    if (!FillAddress(options.path, address, error)) return nullptr;

    struct stat st {};
    if (::lstat(options.path.c_str(), &st) == 0) {
        if (!IsOwnSocket(options.path, error)) return nullptr;
        // The probe sends nothing, which Serve on the other side takes as a mere look and does not
        // count as refused.
        const int probe = ConnectTo(address);
        if (probe >= 0) {
            ::close(probe);
            outcome = Outcome::AnotherRuns;
            return nullptr;
        }
        // Nobody answers: a socket left behind by an instance that is gone.
        if (::unlink(options.path.c_str()) != 0 && errno != ENOENT) {
            error = Errno("cannot remove the stale socket");
            return nullptr;
        }
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = Errno("cannot make a socket");
        return nullptr;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // The message is made before close can change errno. The path is not unlinked here, since
        // the failed bind did not create whatever is there.
        error = Errno("cannot bind the socket");
        ::close(fd);
        return nullptr;
    }
    // Peers are checked by their credentials as well, since the mode is set
    // only once the file exists.
    if (::chmod(options.path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        // From here on the socket file is this call's own, so a failure also removes it.
        error = Errno("cannot listen on the socket");
        ::close(fd);
        ::unlink(options.path.c_str());
        return nullptr;
    }
    int wake[2] = {-1, -1};
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        error = Errno("cannot make the wake-up pipe");
        ::close(fd);
        ::unlink(options.path.c_str());
        return nullptr;
    }
    outcome = Outcome::Listening;
    // The new object takes over the three descriptors and closes them in its destructor. The
    // constructor is private, which rules out std::make_unique.
    return std::unique_ptr<SingleInstanceSocket>(new SingleInstanceSocket(options, std::move(handler), fd, wake[0], wake[1]));
}

SingleInstanceSocket::SingleInstanceSocket(Options options, Handler handler, int fd, int wakeRead, int wakeWrite)
    : options_(std::move(options)), handler_(std::move(handler)), fd_(fd), wakeRead_(wakeRead), wakeWrite_(wakeWrite) {
    // Started in the body, once the options, handler and descriptors that Run uses are in place.
    thread_ = WorkerThread("zirko-instance", [this](std::stop_token stop) { Run(stop); });
}

// The order matters: the stop request and the byte end Run, and only after the join are the
// descriptors closed, because Run uses them until it returns. Closed earlier, their numbers could
// be reused while the thread still polls them.
SingleInstanceSocket::~SingleInstanceSocket() {
    thread_.RequestStop();
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &byte, 1);
    thread_.Join();
    ::close(fd_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
    ::unlink(options_.path.c_str());
}

void SingleInstanceSocket::Run(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        // Waits without a timeout, so a stop request alone would not be noticed; the byte in the
        // pipe ends the wait.
        const int r = ::poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            engine::Debug::LogWarning(Errno("SingleInstanceSocket: poll"));
            return;
        }
        // Looked at before the listener, so a stop wins over a client that is waiting.
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        Serve(client);
        ::close(client);
    }
}

void SingleInstanceSocket::Serve(int client) {
    ucred peer{};
    socklen_t length = sizeof peer;
    // The kernel supplies these credentials, not the peer. The user must match exactly, so even
    // root is refused by an ordinary user's instance, and no answer is sent.
    if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid()) {
        ++refused_;
        engine::Debug::LogWarning("SingleInstanceSocket: a peer of another user was refused");
        return;
    }
    std::string line;
    bool tooLong = false;
    if (!ReadLine(client, options_.maxLineBytes, options_.readTimeoutMillis, line, tooLong)) {
        // A peer that only looks whether an instance runs closes without a byte.
        if (line.empty()) return;
        ++refused_;
        engine::Debug::LogWarning("SingleInstanceSocket: a request without a whole line was dropped");
        return;
    }
    std::string entry;
    std::string text;
    if (tooLong || !ParseLine(line, options_.entries, options_.maxLineBytes, entry, text)) {
        ++refused_;
        engine::Debug::LogWarning(tooLong ? "SingleInstanceSocket: a request line too long was refused"
                                          : "SingleInstanceSocket: a malformed request line was refused");
        WriteAll(client, std::string(kRefused) + "\n");
        return;
    }
    // Catches the handler's standard exceptions so that one failed request does not end the
    // listener's thread.
    try {
        if (handler_) handler_(std::move(entry), std::move(text));
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("SingleInstanceSocket: the request failed: ") + e.what());
    }
    // OK means that the line was accepted, not that the handler succeeded: it is sent after a
    // caught exception too.
    WriteAll(client, std::string(kAccepted) + "\n");
}

bool SingleInstanceSocket::Send(const std::string& path, std::string_view entry, std::string_view text,
                                std::string& error, int timeoutMillis) {
    sockaddr_un address{};
    if (!FillAddress(path, address, error)) return false;
    std::string parsedEntry;
    std::string parsedText;
    std::string line;
    line.reserve(entry.size() + text.size() + 2);
    line.append(entry).append(" ").append(text);
    // The entry is its own list of known names, so this tests only the form; the listener decides
    // whether it knows the name. An entry "a b" fails, as the line splits at its first space and
    // "a" is not "a b".
    if (!ParseLine(line, {std::string(entry)}, kMaxLineBytes, parsedEntry, parsedText)) {
        error = "the request is not one well-formed line";
        return false;
    }
    // Checked before connecting, so the request is not written to a socket of another user.
    if (!IsOwnSocket(path, error)) return false;
    const int fd = ConnectTo(address);
    if (fd < 0) {
        error = Errno("cannot reach the running instance");
        return false;
    }
    // Added after the check, because ParseLine refuses control characters, the newline included.
    line += '\n';
    // The shutdown that follows closes only the sending side; the answer can still be read.
    bool ok = WriteAll(fd, line);
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    bool tooLong = false;
    if (ok) ok = ReadLine(fd, 64, timeoutMillis, answer, tooLong);
    ::close(fd);
    if (!ok) {
        error = "the running instance did not answer";
        return false;
    }
    // An answer cut at 64 bytes needs no test of tooLong, since it cannot equal kAccepted.
    if (answer != kAccepted) {
        error = "the running instance refused the request";
        return false;
    }
    return true;
}

}  // namespace platform
