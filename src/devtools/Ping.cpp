/*
 * Times a TCP handshake without blocking the caller. The constructor parses the address and starts
 * the connect, which may settle at once; otherwise each isDone call polls the socket and then
 * checks the time-out. A settled attempt goes through Finish, which records the time and closes
 * the socket, so a pending ping completes only if isDone keeps being called.
 */
#include "devtools/Ping.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/Engine.h"

namespace devtools {

TcpPing::TcpPing(engine::Engine& engine, const PingTarget& target)
    : engine_(engine), started_(engine.RealtimeSinceStartup()), timeout_(target.timeoutSeconds) {
    sockaddr_storage address{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    // Checked before the cast to 16 bits, where 65537 would wrap to port 1.
    const bool portOk = target.port > 0 && target.port < 65536;
    if (portOk && inet_pton(AF_INET, target.address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(target.port));
        length = sizeof(sockaddr_in);
    } else if (portOk && inet_pton(AF_INET6, target.address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(target.port));
        length = sizeof(sockaddr_in6);
    } else {
        done_ = true;  // not a numeric address: no answer
        return;
    }
    fd_ = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        done_ = true;
        return;
    }
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0) {
        Finish(true);
    } else if (errno == ECONNREFUSED) {
        Finish(true);
    } else if (errno != EINPROGRESS) {
        Finish(false);
    }
}

TcpPing::~TcpPing() { CloseSocket(); }

void TcpPing::CloseSocket() {
    if (fd_ >= 0) ::close(fd_);
    // The reset lets the destructor run after Finish without closing the same descriptor number
    // twice.
    fd_ = -1;
}

void TcpPing::Finish(bool answered) {
    done_ = true;
    if (answered) {
        const double millis = (engine_.RealtimeSinceStartup() - started_) * 1000.0;
        // The bounds keep the cast within int, since 2.0e9 is below 2147483647.
        time_ = std::isfinite(millis) && millis >= 0.0 && millis < 2.0e9 ? static_cast<int>(millis) : 0;
    }
    CloseSocket();
}

bool TcpPing::isDone() {
    if (done_) return true;
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, 0) > 0) {
        // Writable only means the connect has ended; SO_ERROR tells how.
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
        Finish(error == 0 || error == ECONNREFUSED);
        return true;
    }
    // A time-out of zero or less never expires.
    if (timeout_ > 0.0 && engine_.RealtimeSinceStartup() - started_ >= timeout_) Finish(false);
    return done_;
}

}  // namespace devtools
