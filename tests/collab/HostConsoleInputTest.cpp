// The host console reading a presenter's lines from a pipe, as scripts/demo
// feeds it: every line runs, the last one also without its newline, a bad
// line is reported, and "quit" or the stop flag end the reading.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "room-host/HostConsole.h"
#include "support/RoomTestKit.h"

namespace {

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    // Writes everything and closes the writing end: the reader sees the end after it.
    void Send(const std::string& text) {
        EXPECT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fds[1]);
        fds[1] = -1;
    }
};

TEST(HostConsoleInput, LinesRunAsTheyComeUntilTheEndQuitOrTheStopFlag) {
    struct Row {
        const char* name;
        std::string input;
        bool stopFirst;
        bool ok;
        std::vector<std::string> set;    // player properties that must be there
        std::vector<std::string> unset;  // and those that must not
        bool reportsBadLine;
    };
    const Row rows[] = {
        {"the last line needs no newline", "player a=1i\n# a comment\n\nplayer b=2i", false, true, {"a", "b"}, {}, false},
        {"a bad line is reported and the rest still runs", "player a=1i\nnonsense here\nplayer b=2i\n", false, false,
         {"a", "b"}, {}, true},
        {"quit ends the reading", "player a=1i\nquit\nplayer b=2i\n", false, true, {"a"}, {"b"}, false},
        {"the stop flag ends it before anything runs", "player a=1i\n", true, true, {}, {"a"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::HubBackend backend;
        auto client = backend.MakeClient();
        std::vector<std::string> out;
        roomhost::HostConsole console(client, [&out](const std::string& l) { out.push_back(l); });
        Pipe pipe;
        pipe.Send(row.input);
        volatile std::sig_atomic_t stop = row.stopFirst ? 1 : 0;
        EXPECT_EQ(console.RunInput(pipe.fds[0], &stop), row.ok);
        const platform::RoomTable props = client->localPlayer().properties;
        for (const auto& key : row.set) EXPECT_NE(props.find_value(key), nullptr) << key;
        for (const auto& key : row.unset) EXPECT_EQ(props.find_value(key), nullptr) << key;
        bool reported = false;
        for (const auto& l : out) reported = reported || l == "error unknown line: nonsense here";
        EXPECT_EQ(reported, row.reportsBadLine);
    }
}

}  // namespace
