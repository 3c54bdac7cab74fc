// One viewer per data folder: a second process hands its request to the
// first through the socket, which refuses lines that are too long or
// malformed, and sockets other users can reach.
#include "platform/SingleInstanceSocket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

using platform::SingleInstanceSocket;

// Gives each test its own folder and socket path, a listener that records what it is handed, and a
// raw client. The listener answers while the test thread is blocked waiting in Raw, so the
// callback runs on another thread and received needs the mutex.
class SingleInstanceSocketTest : public ::testing::Test {
protected:
    // Builds the same options at each call, so a listener, a second Listen and a sender all meet
    // at one path. A line naming an entry outside this list is refused.
    SingleInstanceSocket::Options Options() const {
        SingleInstanceSocket::Options o;
        o.path = dir.file("zv.sock");
        o.entries = {"OnHttpIntentReceive_VreSlug", "OnSchemeIntentReceive_LSCode"};
        return o;
    }
    // The callback holds this. Tests keep the returned socket in a local variable, so it is
    // destroyed before the fixture members the callback writes to.
    std::unique_ptr<SingleInstanceSocket> StartListening() {
        SingleInstanceSocket::Outcome outcome{};
        std::string error;
        auto socket = SingleInstanceSocket::Listen(
            Options(),
            [this](std::string entry, std::string text) {
                std::lock_guard lock(mutex);
                received.push_back(entry + "|" + text);
            },
            outcome, error);
        EXPECT_EQ(outcome, SingleInstanceSocket::Outcome::Listening) << error;
        return socket;
    }
    // Returns a copy, so the caller can compare it after the lock is released.
    std::vector<std::string> Received() {
        std::lock_guard lock(mutex);
        return received;
    }
    // Sends raw bytes as a peer would and returns the answer line.
    std::string Raw(const std::string& bytes) const {
        // Goes around SingleInstanceSocket::Send, which checks a line before sending it, so that
        // malformed bytes really reach the listener.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address starts zeroed and the last byte is never written, so the path stays
        // terminated.
        std::strncpy(address.sun_path, Options().path.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return "<no connection>";
        }
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            // The listener may close while a long line is still being sent. MSG_NOSIGNAL turns
            // that into an error return instead of a SIGPIPE that would end the test program.
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            // A failed send is not the end of the exchange: the answer is still read below,
            // because a refusal can come before the whole line is out.
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        ::shutdown(fd, SHUT_WR);
        // Only the sending side was shut down, so the answer can still arrive. Reading stops at
        // the newline, at the end of the stream or on an error, so an empty result means that no
        // answer came.
        std::string answer;
        char c = 0;
        while (::recv(fd, &c, 1, 0) == 1 && c != '\n') answer += c;
        ::close(fd);
        return answer;
    }

    testsupport::TempDir dir;
    std::mutex mutex;
    // Each element is entry|text, in order of arrival; guarded by mutex.
    std::vector<std::string> received;
};

TEST_F(SingleInstanceSocketTest, ARequestFromASecondProcessArrivesOnce) {
    auto socket = StartListening();
    ASSERT_TRUE(socket);
    // lstat looks at the path itself, so a symbolic link to a socket would not pass.
    struct stat st {};
    ASSERT_EQ(::lstat(Options().path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A second instance finds the first one and hands its request over.
    SingleInstanceSocket::Outcome outcome{};
    std::string error;
    EXPECT_FALSE(SingleInstanceSocket::Listen(Options(), nullptr, outcome, error));
    EXPECT_EQ(outcome, SingleInstanceSocket::Outcome::AnotherRuns);
    const std::string path = Options().path;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit so that no destructor runs in it. Its copy of socket would
    // otherwise remove the socket file, which the parent still uses.
    if (child == 0) {
        std::string why;
        const bool ok = SingleInstanceSocket::Send(path, "OnSchemeIntentReceive_LSCode", "ABC&name=Jo Ann", why);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The line was handed on before the answer went back.
    EXPECT_EQ(Received(), std::vector<std::string>{"OnSchemeIntentReceive_LSCode|ABC&name=Jo Ann"});
    // The look that found the instance counts as no request.
    EXPECT_EQ(socket->refusedCount(), 0u);

    socket.reset();
    EXPECT_NE(::lstat(path.c_str(), &st), 0) << "the socket goes with its listener";
}

TEST_F(SingleInstanceSocketTest, LinesTooLongOrMalformedAreRefused) {
    auto socket = StartListening();
    ASSERT_TRUE(socket);
    const std::string entry = "OnHttpIntentReceive_VreSlug ";
    // Fills the line to exactly kMaxLineBytes without its newline, so this length passes and one
    // more 'a' is refused.
    const std::string longest = entry + std::string(SingleInstanceSocket::kMaxLineBytes - entry.size(), 'a');
    struct Case {
        const char* what;
        std::string bytes;
        bool accepted;
    };
    // The NUL row is joined from pieces because a string built from a plain literal would end at
    // the NUL.
    const Case cases[] = {
        {"longest", longest + "\n", true},
        {"one byte too long", longest + "a\n", false},
        {"far too long", entry + std::string(100000, 'a') + "\n", false},
        {"unknown entry", "OnSomethingElse demo\n", false},
        {"no text", "OnHttpIntentReceive_VreSlug\n", false},
        {"empty text", "OnHttpIntentReceive_VreSlug \n", false},
        {"control character", "OnHttpIntentReceive_VreSlug de\tmo\n", false},
        {"not UTF-8", "OnHttpIntentReceive_VreSlug de\xC3mo\n", false},
        {"NUL", std::string("OnHttpIntentReceive_VreSlug de") + '\0' + "mo\n", false},
        {"UTF-8 text", "OnHttpIntentReceive_VreSlug Caf\xC3\xA9 & co\n", true},
    };
    // Goes up only on accepted rows, so the size check also shows that a refused line was not
    // handed on. It ends at 2, for the longest line and the UTF-8 text.
    std::size_t accepted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Raw(c.bytes), c.accepted ? "OK" : "REFUSED");
        accepted += c.accepted;
        EXPECT_EQ(Received().size(), accepted);
    }
    // A line that never ends is dropped without an answer.
    EXPECT_EQ(Raw("OnHttpIntentReceive_VreSlug demo"), "");
    EXPECT_EQ(Received().size(), accepted);
    // The sender checks its own line first.
    std::string error;
    // Sent as it stands, the newline would start a second line naming another entry.
    EXPECT_FALSE(SingleInstanceSocket::Send(Options().path, "OnHttpIntentReceive_VreSlug", "a\nOnSchemeIntentReceive_LSCode b", error));
    EXPECT_EQ(Received().size(), accepted);
}

TEST_F(SingleInstanceSocketTest, ASocketOthersCanReachIsNeitherUsedNorReplaced) {
    auto socket = StartListening();
    ASSERT_TRUE(socket);
    const std::string path = Options().path;
    // The listener keeps running; only the mode of its file changes. Both Send and Listen must
    // notice that before they use the socket.
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    std::string error;
    EXPECT_FALSE(SingleInstanceSocket::Send(path, "OnHttpIntentReceive_VreSlug", "demo", error));
    EXPECT_NE(error.find("other users"), std::string::npos) << error;
    SingleInstanceSocket::Outcome outcome{};
    EXPECT_FALSE(SingleInstanceSocket::Listen(Options(), nullptr, outcome, error));
    // Not AnotherRuns, although an instance is listening: a socket that others can reach does not
    // count as proof of one.
    EXPECT_EQ(outcome, SingleInstanceSocket::Outcome::Unavailable);
    // Giving a file to another user takes root rights, so this part is left out for ordinary
    // users.
    if (::geteuid() == 0) {
        // Another user's socket, even with mode 0600.
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        // The mode is back at 0600 and root could connect anyway, so the refusal has to come from
        // the owner.
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(SingleInstanceSocket::Send(path, "OnHttpIntentReceive_VreSlug", "demo", error));
        EXPECT_NE(error.find("another user"), std::string::npos) << error;
        EXPECT_FALSE(SingleInstanceSocket::Listen(Options(), nullptr, outcome, error));
        EXPECT_EQ(outcome, SingleInstanceSocket::Outcome::Unavailable);
    }
    EXPECT_TRUE(Received().empty());
}

TEST_F(SingleInstanceSocketTest, ASocketLeftByAnInstanceThatIsGoneIsReplaced) {
    {
        // Binding creates the socket file and closing the descriptor does not remove it, which
        // leaves what a crashed instance would leave: a file with nobody listening.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, Options().path.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // With a wider mode the file would count as reachable by others and would not be replaced.
        ASSERT_EQ(::chmod(Options().path.c_str(), 0600), 0);
        ::close(fd);
    }
    auto socket = StartListening();
    ASSERT_TRUE(socket);
    std::string error;
    // A delivered request shows that a live listener now stands at the path, not just a new file.
    EXPECT_TRUE(SingleInstanceSocket::Send(Options().path, "OnHttpIntentReceive_VreSlug", "demo", error)) << error;
    EXPECT_EQ(Received(), std::vector<std::string>{"OnHttpIntentReceive_VreSlug|demo"});
}

}  // namespace
