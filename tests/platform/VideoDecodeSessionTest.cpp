/*
 * Tests the decoder behind the video player on its own, with real files and a clock the tests set
 * by hand. A session decodes ahead on its own until its queue is full. The user moves the clock
 * with SetClock, waits with WaitUntilDecided until it is known what is due at that time, and then
 * takes the frame and the clip ends. The test clips carry their frame number in the picture, so a
 * check can tell exactly which frame came out. The last test covers which sources a session agrees
 * to open.
 */
#include "platform/VideoDecodeSession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "support/LocalHttpServer.h"
#include "support/MediaTestFiles.h"
#include "support/TempDir.h"

using platform::VideoDecodeSession;
using testsupport::MediaTestFiles;
using namespace std::chrono_literals;

namespace {

constexpr auto kBound = 20s;  // a bound, never a timing

// Wraps the raw pixels in a texture to read the frame number drawn at the top left.
int Index(const platform::DecodedFrame& frame) {
    engine::Texture t(frame.width, frame.height, frame.rgba);
    return MediaTestFiles::ReadFrameIndex(t, 0, 0);
}

class VideoDecodeSessionTest : public ::testing::Test {
protected:
    // Declared before the clip, so the folder is destroyed after it.
    testsupport::TempDir dir;
    platform::VideoClipPtr clip;

    void SetUp() override {
        std::string error;
        // A fatal failure here keeps the test body from running with a null clip.
        ASSERT_TRUE(MediaTestFiles::MakeVideo(dir.file("clip.mp4"), {}, error)) << error;
        clip = platform::VideoClip::FromFile(dir.file("clip.mp4"), error);
        ASSERT_TRUE(clip) << error;
    }
};

TEST_F(VideoDecodeSessionTest, DecodesAheadIntoABoundedQueue) {
    for (const std::size_t capacity : {2u, 4u}) {
        SCOPED_TRACE(capacity);
        VideoDecodeSession::Options options;
        options.queueFrames = capacity;
        VideoDecodeSession session(platform::VideoSource{clip, {}}, options);
        ASSERT_TRUE(session.WaitUntilDecided(0.0, kBound));
        // Nobody takes frames: the decoder fills the queue and waits.
        for (int i = 0; i < 200; ++i) {
            // Looks 200 times while the decoder may be running, to catch a queue that overshoots
            // for a moment.
            ASSERT_LE(session.queuedFrames(), capacity);
            std::this_thread::yield();
        }
        // Taking them as the clock moves: the queue never holds more.
        for (int step = 1; step <= 29; ++step) {
            // Clock times 0.1 to 2.9. At ten frames a second the frame due at step / 10 has the
            // number step.
            const double clock = step / 10.0;
            session.SetClock(clock);
            ASSERT_TRUE(session.WaitUntilDecided(clock, kBound));
            ASSERT_LE(session.queuedFrames(), capacity);
            auto frame = session.TakeFrame(clock);
            ASSERT_TRUE(frame);
            ASSERT_EQ(Index(*frame), step);
            // Gives the pixel buffer back to the session; the frame must not be read after this.
            session.Recycle(std::move(frame->rgba));
        }
    }
}

// At 2.35 s frame 23 is due, as it starts at 2.3 and frame 24 at 2.4. With room for two frames and
// none taken, the decoder must drop the stale ones or it would wait forever.
TEST_F(VideoDecodeSessionTest, AJumpAheadSkipsStraightToTheDueFrame) {
    VideoDecodeSession::Options options;
    options.queueFrames = 2;
    VideoDecodeSession session(platform::VideoSource{clip, {}}, options);
    ASSERT_TRUE(session.WaitUntilDecided(0.0, kBound));
    session.SetClock(2.35);
    ASSERT_TRUE(session.WaitUntilDecided(2.35, kBound));
    auto frame = session.TakeFrame(2.35);
    ASSERT_TRUE(frame);
    EXPECT_EQ(Index(*frame), 23);
    EXPECT_FALSE(session.TakeFrame(2.35)) << "the due frame is taken once";
    // The clip ends at 3.0, so no end is due at 2.35, even if the decoder has already run past it.
    EXPECT_TRUE(session.TakeEnds(2.35).empty());
    session.SetClock(3.5);
    ASSERT_TRUE(session.WaitUntilDecided(3.5, kBound));
    // The end carries its own time, 3.0, not the later clock of 3.5 at which it is collected.
    const auto ends = session.TakeEnds(3.5);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_NEAR(ends[0].time, 3.0, 1e-6);
    EXPECT_TRUE(ends[0].last);
}

}  // namespace

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST_F(VideoDecodeSessionTest, OpensOnlyTrustedStreamsAndTheContainersItPlays) {
    // The same clip as a transport stream, and a playlist that names it.
    std::string error;
    // "-c copy" keeps the encoded video as it is, so a refusal of this file is due to its
    // container.
    ASSERT_TRUE(MediaTestFiles::RunFfmpeg({"-i", dir.file("clip.mp4"), "-c", "copy", "-f", "mpegts", dir.file("clip.ts")},
                                          error))
        << error;
    {
        std::ofstream playlist(dir.file("list.m3u8"));
        playlist << "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:4\n#EXTINF:3.0,\nclip.ts\n#EXT-X-ENDLIST\n";
    }
    // Both servers send the same bytes, so the certificate makes the difference between them.
    testsupport::LocalHttpServer::Reply reply;
    reply.body = ReadAll(dir.file("clip.mp4"));
    reply.contentType = "video/mp4";
    testsupport::LocalHttpServer plain;
    testsupport::LocalHttpServer untrusted(testsupport::LocalHttpServer::Scheme::HttpsSelfSigned);
    plain.Route("GET", "/clip.mp4", reply);
    untrusted.Route("GET", "/clip.mp4", reply);

    struct Case {
        std::string address;
        bool opens;
    };
    const Case cases[] = {
        {dir.file("clip.mp4"), true},
        {plain.url("/clip.mp4"), true},
        {untrusted.url("/clip.mp4"), false},
        {dir.file("clip.ts"), false},
        {dir.file("list.m3u8"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        VideoDecodeSession session(platform::VideoSource{nullptr, c.address}, {});
        // True once opening has been decided either way; a refused source gets here too.
        ASSERT_TRUE(session.WaitUntilPrepared(kBound));
        EXPECT_EQ(session.prepared(), c.opens) << session.error().value_or("");
        // A session has an error exactly when it did not open.
        EXPECT_EQ(session.error().has_value(), !c.opens);
    }
}
