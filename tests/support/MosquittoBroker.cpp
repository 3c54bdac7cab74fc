/*
 * Starts a real mosquitto process for a test and ends it again. The constructor does the whole
 * start: it picks a port, fills in the configuration template, spawns the broker and polls until a
 * connection succeeds. A failed start is not thrown but shows as started() being false, with the
 * broker's output, if it ran, in log(). `pid_` is positive only while there is a child to reap,
 * and Stop relies on that.
 */
#include "support/MosquittoBroker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

// Binding to port 0 lets the kernel choose, and getsockname tells which port it chose. The socket
// is closed again so that the broker can bind there. Returns 0 on failure.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The search resumes behind the inserted text, so a `to` that contains `from` is not expanded
// again. `from` must not be empty, as it would match without end.
void Replace(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

bool MosquittoBroker::Installed() {
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/usr/local/sbin"})
        if (::access((std::string(dir) + "/mosquitto").c_str(), X_OK) == 0) return true;
    return false;
}

MosquittoBroker::MosquittoBroker() {
    port_ = FreePort();
    const std::string tools = ZIRKO_TOOLS_DIR;
    std::string conf = ReadAll(tools + "/room-broker/mosquitto.conf.in");
    Replace(conf, "@PORT@", std::to_string(port_));
    Replace(conf, "@ACL@", tools + "/room-broker/acl");
    const std::string confPath = dir_.file("mosquitto.conf");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // broker reads it.
    std::ofstream(confPath) << conf;

    std::vector<std::string> args = {"mosquitto", "-c", confPath};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string logPath = dir_.file("mosquitto.log");
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open above: it copies descriptor 2, which by then is the log file, so both
    // streams land in one log.
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    const char* paths[] = {"/usr/sbin/mosquitto", "/usr/bin/mosquitto", "/usr/local/sbin/mosquitto"};
    // Stays -1 when none of the paths is executable, which then takes the same exit as a failed
    // spawn.
    int rc = -1;
    for (const char* path : paths) {
        if (::access(path, X_OK) != 0) continue;
        rc = posix_spawn(&pid_, path, &actions, nullptr, argv.data(), environ);
        break;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        return;
    }
    // The broker needs a moment to bind; wait for it, up to 5 s.
    for (int i = 0; i < 500 && !up_; ++i) {
        if (Accepts(port_)) {
            up_ = true;
            break;
        }
        int status = 0;
        // The broker has exited early and is now reaped. Its pid may be reused, so it is cleared
        // to keep Stop from signalling some other process.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        const timespec pause{0, 10'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

MosquittoBroker::~MosquittoBroker() { Stop(); }

// Waits until the process is gone, so its files are no longer in use when `dir_` is destroyed
// after the destructor body. A second call does nothing more. It also ends a broker that ran but
// did not accept connections in time.
void MosquittoBroker::Stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    up_ = false;
}

std::string MosquittoBroker::log() const { return ReadAll(dir_.file("mosquitto.log")); }

}  // namespace testsupport
