#include "platform/VideoDecodeSession.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/MediaTestFiles.h"
#include "support/TempDir.h"

using platform::VideoDecodeSession;
using testsupport::MediaTestFiles;
using namespace std::chrono_literals;

namespace {

constexpr auto kBound = 20s;  // a bound, never a timing

int Index(const platform::DecodedFrame& frame) {
    engine::Texture t(frame.width, frame.height, frame.rgba);
    return MediaTestFiles::ReadFrameIndex(t, 0, 0);
}

class VideoDecodeSessionTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    platform::VideoClipPtr clip;

    void SetUp() override {
        std::string error;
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
            ASSERT_LE(session.queuedFrames(), capacity);
            std::this_thread::yield();
        }
        // Taking them as the clock moves: the queue never holds more.
        for (int step = 1; step <= 29; ++step) {
            const double clock = step / 10.0;
            session.SetClock(clock);
            ASSERT_TRUE(session.WaitUntilDecided(clock, kBound));
            ASSERT_LE(session.queuedFrames(), capacity);
            auto frame = session.TakeFrame(clock);
            ASSERT_TRUE(frame);
            ASSERT_EQ(Index(*frame), step);
            session.Recycle(std::move(frame->rgba));
        }
    }
}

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
    EXPECT_TRUE(session.TakeEnds(2.35).empty());
    session.SetClock(3.5);
    ASSERT_TRUE(session.WaitUntilDecided(3.5, kBound));
    const auto ends = session.TakeEnds(3.5);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_NEAR(ends[0].time, 3.0, 1e-6);
    EXPECT_TRUE(ends[0].last);
}

}  // namespace
