/*
 * Tests how a video page address becomes a list of media streams and how the best playable one is
 * picked from it. Resolve hands back an operation that is never done at once; PollFrame, called
 * from the main loop, completes it with a manifest or an error. The fake resolver answers from a
 * script, while the real one runs an outside program and parses the JSON it prints. For the latter
 * the fixture writes a small shell script that logs its arguments, so the tests can see what was
 * started, or that nothing was.
 */
#include "platform/StreamResolver.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/StreamResolverFake.h"
#include "platform/StreamResolverYtDlp.h"
#include "support/TempDir.h"

using platform::StreamFormat;
using platform::StreamManifest;
using platform::StreamResolver;
using platform::StreamResolverFake;
using platform::StreamResolverYtDlp;
using namespace std::chrono_literals;

namespace {

constexpr auto kBound = 20s;  // a bound, never a timing

// Keeps the case table short. A bitrate of 0 is the default for cases where height alone decides.
StreamFormat Format(std::string url, std::string container, bool video, bool audio, int height, double bitrate = 0) {
    return StreamFormat{std::move(url), std::move(container), video, audio, height, bitrate};
}

// A stream qualifies if it is mp4, has picture and sound, and has a web address. Among those the
// height decides first, then the bitrate, then the earlier place in the list: of three 720 streams
// at 900, 1500 and 1500 the second wins.
TEST(StreamManifestTest, PicksTheMuxedMp4OfTheHighestQuality) {
    struct Case {
        const char* name;
        std::vector<StreamFormat> streams;
        const char* best;  // nullptr: none
    };
    const Case cases[] = {
        {"empty", {}, nullptr},
        {"the taller muxed mp4",
         {Format("https://v/360", "mp4", true, true, 360), Format("https://v/720", "mp4", true, true, 720),
          Format("https://v/480", "mp4", true, true, 480)},
         "https://v/720"},
        {"picture-only and sound-only are not muxed",
         {Format("https://v/1080", "mp4", true, false, 1080), Format("https://v/a", "m4a", false, true, 0),
          Format("https://v/360", "mp4", true, true, 360)},
         "https://v/360"},
        {"other containers are left out",
         {Format("https://v/720w", "webm", true, true, 720), Format("https://v/240", "mp4", true, true, 240)},
         "https://v/240"},
        {"equal height: the higher bitrate, then the first",
         {Format("https://v/a", "mp4", true, true, 720, 900), Format("https://v/b", "mp4", true, true, 720, 1500),
          Format("https://v/c", "mp4", true, true, 720, 1500)},
         "https://v/b"},
        {"only web addresses", {Format("file:///etc/passwd", "mp4", true, true, 2160)}, nullptr},
        {"nothing muxed", {Format("https://v/1080", "mp4", true, false, 1080)}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto best = StreamManifest{c.streams}.BestMuxedMp4();
        // Tells "nothing suitable" apart from a wrong pick, so a case without an answer cannot
        // pass by returning some stream.
        if (c.best == nullptr) {
            EXPECT_FALSE(best);
        } else {
            ASSERT_TRUE(best);
            EXPECT_EQ(best->url, c.best);
        }
    }
}

TEST(StreamManifestTest, ReadsTheResolverProgramsManifest) {
    // Seven entries, of which four stay: 139, 18, 137 and y. Entry 22 is segmented (m3u8), x has
    // no address, and the last is not an object; they are skipped without failing the rest.
    const std::string json = R"({
      "id": "abc", "title": "A walk",
      "formats": [
        {"format_id": "139", "url": "https://media.test/139", "ext": "m4a", "vcodec": "none", "acodec": "mp4a.40.5", "protocol": "https", "tbr": 48},
        {"format_id": "18", "url": "https://media.test/18", "ext": "mp4", "vcodec": "avc1.42001E", "acodec": "mp4a.40.2", "height": 360, "tbr": 500, "protocol": "https"},
        {"format_id": "22", "url": "https://media.test/22.m3u8", "ext": "mp4", "vcodec": "avc1.64001F", "acodec": "mp4a.40.2", "height": 720, "protocol": "m3u8_native"},
        {"format_id": "137", "url": "https://media.test/137", "ext": "mp4", "vcodec": "avc1.640028", "acodec": "none", "height": 1080, "protocol": "https"},
        {"format_id": "x", "ext": "mp4", "vcodec": "avc1", "acodec": "mp4a", "height": 2160},
        {"format_id": "y", "url": "https://media.test/y", "ext": "mp4", "vcodec": null, "acodec": "mp4a", "height": 1440},
        "not an object"
      ]})";
    std::string error;
    const auto manifest = StreamResolverYtDlp::ParseManifest(json, error);
    ASSERT_TRUE(manifest) << error;
    ASSERT_EQ(manifest->streams.size(), 4u) << "segmented and address-less formats are left out";
    const auto best = manifest->BestMuxedMp4();
    ASSERT_TRUE(best);
    // Entry y is taller at 1440, but its null video codec does not count as a picture, and 137 has
    // no sound. That leaves 18 as the muxed one.
    EXPECT_EQ(best->url, "https://media.test/18");
    EXPECT_EQ(best->height, 360);

    // Without a "formats" array the top-level object itself is read as the one format.
    const auto single = StreamResolverYtDlp::ParseManifest(
        R"({"url": "https://media.test/one", "ext": "mp4", "vcodec": "h264", "acodec": "aac", "height": 480})", error);
    ASSERT_TRUE(single);
    ASSERT_TRUE(single->BestMuxedMp4());
    EXPECT_EQ(single->BestMuxedMp4()->url, "https://media.test/one");

    // Empty text, cut-off JSON and valid JSON whose top level is not an object all give no
    // manifest.
    for (const char* bad : {"", "[]", "{", "null", "\"text\""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(StreamResolverYtDlp::ParseManifest(bad, error));
    }
}

TEST(StreamResolverFakeTest, AnswersInALaterFrame) {
    StreamResolverFake resolver;
    // One muxed mp4, so BestMuxedMp4 below has a single possible answer.
    StreamManifest manifest{{Format("https://media.test/18", "mp4", true, true, 360)}};
    resolver.Script("https://video.test/watch?v=1", manifest);
    resolver.ScriptFailure("https://video.test/watch?v=2", "This video is private");

    // Four outcomes: scripted success, scripted failure, an address nobody scripted, and one that
    // is not a web address.
    auto ok = resolver.Resolve("https://video.test/watch?v=1");
    auto failed = resolver.Resolve("https://video.test/watch?v=2");
    auto unknown = resolver.Resolve("https://video.test/watch?v=3");
    auto refused = resolver.Resolve("file:///etc/passwd");
    // Even the answers known at once wait for PollFrame, so callers can rely on having the
    // operation in hand before it completes.
    for (const auto& op : {ok, failed, unknown, refused}) EXPECT_FALSE(op->isDone());
    resolver.PollFrame();
    for (const auto& op : {ok, failed, unknown, refused}) EXPECT_TRUE(op->isDone());
    ASSERT_TRUE(ok->succeeded());
    EXPECT_EQ(ok->manifest().BestMuxedMp4()->url, "https://media.test/18");
    EXPECT_EQ(failed->error(), "This video is private");
    // An unscripted address gets the same error as a missing resolver program, not a hang or a
    // crash.
    EXPECT_EQ(unknown->error(), StreamResolver::kNotAvailable);
    EXPECT_FALSE(refused->succeeded());
    // Unknown and refused addresses are logged as requests too.
    EXPECT_EQ(resolver.requests().size(), 4u);

    // While held, PollFrame leaves operations open however often it runs. Release does not
    // complete them itself either; the next PollFrame does.
    resolver.Hold();
    auto held = resolver.Resolve("https://video.test/watch?v=1");
    resolver.PollFrame();
    resolver.PollFrame();
    EXPECT_FALSE(held->isDone()) << "held answers wait";
    resolver.Release();
    EXPECT_FALSE(held->isDone());
    resolver.PollFrame();
    EXPECT_TRUE(held->succeeded());
}

TEST(StreamResolverYtDlpTest, WithoutTheProgramItIsNotAvailable) {
    // The options are the program to run and the most bytes of output accepted, here 1 << 20 =
    // 1048576.
    StreamResolverYtDlp resolver(StreamResolverYtDlp::Options{"zirko-no-such-resolver", 1u << 20});
    EXPECT_FALSE(resolver.IsAvailable());
    auto op = resolver.Resolve("https://video.test/watch?v=1");
    // The missing program is known beforehand, yet the failure still arrives through PollFrame
    // like other answers.
    EXPECT_FALSE(op->isDone());
    resolver.PollFrame();
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->succeeded());
    EXPECT_EQ(op->error(), StreamResolver::kNotAvailable);
}

// A stand-in for the resolver program: records its arguments, prints a manifest or fails.
class FakeProgramTest : public ::testing::Test {
protected:
    // Holds the script, its argument log and whatever else a test writes.
    testsupport::TempDir dir;

    // Writes the script and returns its path. The script first appends its arguments to the file
    // "args", one per line, then runs the body. The stream is a temporary, so the file is closed
    // before chmod and before anyone starts it. A second call overwrites the same path, so a
    // resolver made earlier in the test would run the new body.
    std::string Program(const std::string& body) {
        const std::string path = dir.file("fake-resolver");
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << dir.file("args")
                            << "'; done\n"
                            << body;
        ::chmod(path.c_str(), 0755);
        return path;
    }
    // Reads the log back. Without a file the result is empty, and runs in the same test add up,
    // since the script appends.
    std::vector<std::string> Args() {
        std::ifstream in(dir.file("args"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Resolves one address to its end. It waits until the resolver is idle and then checks that
    // the operation is still open: finished work must not reach the caller before PollFrame.
    platform::StreamResolveOperationPtr Run(StreamResolverYtDlp& resolver, const std::string& url) {
        auto op = resolver.Resolve(url);
        EXPECT_TRUE(resolver.WaitUntilIdle(kBound));
        EXPECT_FALSE(op->isDone()) << "done only on the main loop";
        resolver.PollFrame();
        EXPECT_TRUE(op->isDone());
        return op;
    }
};

TEST_F(FakeProgramTest, StartsTheProgramWithAnArgumentVectorAndReadsItsManifest) {
    std::ofstream(dir.file("manifest.json"))
        << R"({"formats": [{"url": "https://media.test/18", "ext": "mp4", "vcodec": "avc1", "acodec": "mp4a", "height": 360}]})";
    // The body prints the prepared file, so the resolver reads the manifest from the program's
    // output.
    StreamResolverYtDlp resolver(
        StreamResolverYtDlp::Options{Program("cat '" + dir.file("manifest.json") + "'\n"), 1u << 20});
    ASSERT_TRUE(resolver.IsAvailable());
    // Shell syntax in the address stays text: no shell ever sees it.
    const std::string url = "https://video.test/watch?v=1&x=$(touch${IFS}" + dir.file("pwned") + ")';`id`";
    auto op = Run(resolver, url);
    ASSERT_TRUE(op->succeeded()) << op->error();
    EXPECT_EQ(op->manifest().BestMuxedMp4()->url, "https://media.test/18");
    auto expected = resolver.Arguments(url);
    // The first element is the program itself, which the script's "$@" does not contain.
    expected.erase(expected.begin());
    EXPECT_EQ(Args(), expected);
    // The address is last and follows "--", which ends option parsing, as the next check confirms.
    EXPECT_EQ(Args().back(), url);
    EXPECT_EQ(Args()[Args().size() - 2], "--") << "the address can never be taken for an option";
    // The file would exist if the command inside the address had been run.
    EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
}

TEST_F(FakeProgramTest, AFailingProgramGivesItsLastErrorLine) {
    // Two lines go to the error output and the exit code is 1; the later line must be in the
    // operation's error.
    StreamResolverYtDlp resolver(StreamResolverYtDlp::Options{
        Program("echo 'WARNING: something' >&2\necho 'ERROR: Video unavailable' >&2\nexit 1\n"), 1u << 20});
    auto op = Run(resolver, "https://video.test/watch?v=gone");
    EXPECT_FALSE(op->succeeded());
    EXPECT_NE(op->error().find("ERROR: Video unavailable"), std::string::npos) << op->error();

    // Here the program ends well but prints no JSON, so the parser has to turn the run into a
    // failure with a message.
    StreamResolverYtDlp garbled(StreamResolverYtDlp::Options{Program("echo 'not json'\n"), 1u << 20});
    auto bad = Run(garbled, "https://video.test/watch?v=1");
    EXPECT_FALSE(bad->succeeded());
    EXPECT_FALSE(bad->error().empty());

    // The program prints 100000 bytes against a limit of 1000. The run must fail with a message
    // naming the limit, rather than parse a truncated text.
    StreamResolverYtDlp chatty(
        StreamResolverYtDlp::Options{Program("head -c 100000 /dev/zero | tr '\\\\0' x\n"), 1000});
    auto tooLong = Run(chatty, "https://video.test/watch?v=1");
    EXPECT_FALSE(tooLong->succeeded());
    EXPECT_NE(tooLong->error().find("more than 1000 bytes"), std::string::npos) << tooLong->error();
}

TEST_F(FakeProgramTest, RefusesAddressesThatAreNotWebAddressesWithoutStartingAnything) {
    StreamResolverYtDlp resolver(StreamResolverYtDlp::Options{Program("echo '{}'\n"), 1u << 20});
    // Covers other schemes, text that reads like a program option, addresses without a host, one
    // with a space, and the empty string. Run also checks that a refusal waits for PollFrame.
    for (const char* url : {"file:///etc/passwd", "-o/tmp/x", "--exec=id", "javascript:alert(1)", "ftp://video.test/",
                            "https://", "https://video.test/a b", "https:///path", ""}) {
        SCOPED_TRACE(url);
        auto op = Run(resolver, url);
        EXPECT_FALSE(op->succeeded());
        EXPECT_NE(op->error().find("refused"), std::string::npos) << op->error();
    }
    // The script logs its arguments before anything else, and it would have been given at least
    // "--" and the address, so no log means no start.
    EXPECT_FALSE(std::filesystem::exists(dir.file("args"))) << "the program never ran";
}

TEST_F(FakeProgramTest, DestroyingTheResolverEndsAHangingProgram) {
    // The program tells its process id through a pipe, then hangs as that
    // same process until killed.
    const std::string pipePath = dir.file("pid");
    ASSERT_EQ(::mkfifo(pipePath.c_str(), 0600), 0);
    // The reading end is opened first and without blocking: a plain open would wait for a writer,
    // and the script's echo would wait for a reader.
    const int pipe = ::open(pipePath.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(pipe, 0);
    // exec replaces the shell with sleep under the same process id, so the id written to the pipe
    // is that of the process that hangs.
    auto resolver = std::make_unique<StreamResolverYtDlp>(
        StreamResolverYtDlp::Options{Program("echo $$ > '" + pipePath + "'\nexec sleep 600\n"), 1u << 20});
    auto op = resolver->Resolve("https://video.test/watch?v=slow");
    pollfd ready{pipe, POLLIN, 0};
    // Returns 1 once the id can be read and 0 on time-out, so a program that never starts fails
    // here instead of blocking the read.
    ASSERT_EQ(::poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(kBound).count())), 1);
    char text[32] = {};
    // Reads one byte less than the zero-filled buffer holds, so the text stays terminated for
    // atoi.
    ASSERT_GT(::read(pipe, text, sizeof text - 1), 0);
    ::close(pipe);
    const pid_t program = static_cast<pid_t>(std::atoi(text));
    // atoi gives 0 for text without a number, and kill with 0 would address the test's own process
    // group.
    ASSERT_GT(program, 0);
    // Signal 0 delivers nothing and just tells whether the process exists.
    ASSERT_EQ(::kill(program, 0), 0) << "the program runs";

    resolver.reset();  // a resolver waiting for the program would hang the test here
    // The operation is shared and outlives its resolver; being cut off does not mark it done.
    EXPECT_FALSE(op->isDone());
    // Gone, and reaped: a zombie would still answer.
    errno = 0;
    EXPECT_EQ(::kill(program, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

}  // namespace
