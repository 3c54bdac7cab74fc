/*
 * Tests the video player as a game sees it: sources, playback by game time, seeking, looping,
 * sound and errors. The fixture supplies an engine, and Frame(dt) advances it by one frame of that
 * length; preparation finishes, the picture changes and events are raised inside such a frame.
 * Test clips last 3 s at ten frames a second and show their frame number, so after n frames of 0.1
 * s the picture should read n. If Play comes before the clip is prepared, the first frame goes to
 * preparing and the count runs one behind.
 */
#include "platform/VideoPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "MediaTestFixture.h"
#include "platform/AudioMixer.h"
#include "platform/AudioOutput.h"
#include "support/LocalHttpServer.h"

using mediatest::MediaTest;
using mediatest::MediaTestFiles;
using mediatest::PlayerLog;
using mediatest::VideoLayout;
using mediatest::VideoSpec;
using platform::VideoPlayer;
using namespace std::chrono_literals;

namespace {

// Sizes the buffer from the file first, then reads it in one go. A missing file throws from
// file_size.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The stream closes on return, so the bytes are in the file before a player opens it. Empty text
// still creates the file.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

class VideoPlayerTest : public MediaTest {
protected:
    // Prepared (one frame) and playing from frame 0.
    VideoPlayer& PlayingPlayer(const std::string& path, PlayerLog* log = nullptr) {
        // The log is attached from the start, so it also holds the prepare event. Play comes after
        // the preparing frame, which leaves the clock at 0: the next Frame(0.1) shows frame 1.
        auto& player = NewPlayer(log);
        player.SetClip(ClipOf(path));
        player.Prepare();
        Frame(0.1);
        EXPECT_TRUE(player.isPrepared());
        player.Play();
        return player;
    }
};

TEST_F(VideoPlayerTest, PreparesAsynchronouslyThenReportsTheClip) {
    PlayerLog log;
    auto& player = NewPlayer(&log);
    player.SetClip(ClipOf(MakeVideo("clip.mp4")));
    player.Prepare();
    EXPECT_FALSE(player.isPrepared()) << "preparing finishes on the main loop, not inside Prepare";
    EXPECT_EQ(log.prepared, 0);
    EXPECT_FALSE(player.texture());

    Frame(0.1);
    EXPECT_TRUE(player.isPrepared());
    EXPECT_EQ(log.prepared, 1);
    EXPECT_FALSE(player.isPlaying());
    // 30 frames at ten a second make 3.0 s.
    EXPECT_DOUBLE_EQ(player.length(), 3.0);
    EXPECT_EQ(player.frameCount(), 30);
    EXPECT_DOUBLE_EQ(player.frameRate(), 10.0);
    ASSERT_TRUE(player.texture());
    EXPECT_EQ(player.texture()->width(), MediaTestFiles::kEyeWidth);
    EXPECT_EQ(player.texture()->height(), MediaTestFiles::kEyeHeight);
    EXPECT_EQ(Shown(player), 0) << "the first frame shows once prepared";
    EXPECT_EQ(player.frame(), 0);

    // Half a second would be five frames if the clock ran. The prepare event is not raised a
    // second time either.
    Frame(0.5);
    EXPECT_EQ(Shown(player), 0) << "not playing: the clock stands";
    EXPECT_EQ(log.prepared, 1);
}

TEST_F(VideoPlayerTest, ShowsFramesInOrderByGameTime) {
    // Steps shorter than a frame, equal to one, and spanning several (frames are skipped, never shown late).
    for (const double step : {0.04, 0.1, 0.35, 1.0}) {
        SCOPED_TRACE(step);
        auto& player = PlayingPlayer(MakeVideo("clip.mp4"));
        double elapsed = 0.0;
        // Stays clear of the end at 3.0, where the player would stop; with steps of 1.0 it checks
        // 1.0 and 2.0 s.
        while (elapsed + step < 3.0 - 1e-6) {
            Frame(step);
            elapsed += step;
            // The frame on show is the last one that has begun: steps of 0.35 give frames 3, 7 and
            // 10. The small addition keeps sums such as 0.1 + 0.1 + 0.1 from rounding down to the
            // frame before.
            const int expected = static_cast<int>(std::floor(elapsed * 10.0 + 1e-6));
            ASSERT_EQ(Shown(player), expected) << "at " << elapsed << " s";
            EXPECT_EQ(player.frame(), expected);
            EXPECT_NEAR(player.time(), elapsed, 1e-4);
            EXPECT_TRUE(player.isPlaying());
        }
        player.Stop();
    }
}

TEST_F(VideoPlayerTest, PauseHoldsThePictureAndTheClock) {
    auto& player = PlayingPlayer(MakeVideo("clip.mp4"));
    // Twelve frames of 0.1 s reach 1.2 s, frame 12.
    for (int i = 0; i < 12; ++i) Frame(0.1);
    ASSERT_EQ(Shown(player), 12);

    player.Pause();
    EXPECT_FALSE(player.isPlaying());
    for (int i = 0; i < 10; ++i) Frame(0.1);
    EXPECT_EQ(Shown(player), 12);
    EXPECT_NEAR(player.time(), 1.2, 1e-4);

    // The paused second must not be caught up: a clock that had kept running would show 23 here,
    // not 13.
    player.Play();
    Frame(0.1);
    EXPECT_EQ(Shown(player), 13) << "playing on from where it paused";
}

TEST_F(VideoPlayerTest, SeeksToAFrame) {
    // Targets outside the clip are clamped: 100 lands on the last frame, 29, and -5 on frame 0.
    struct Case {
        std::int64_t target;
        int shown;  // the frame shown right after the seek
    };
    // Key frames every 10 frames: 7 and 15 need decoding from an earlier key frame.
    const Case cases[] = {{0, 0}, {7, 7}, {10, 10}, {15, 15}, {29, 29}, {100, 29}, {-5, 0}};
    const std::string path = MakeVideo("clip.mp4");
    for (const bool playing : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.target) + (playing ? " playing" : " paused"));
            auto& player = PlayingPlayer(path);
            // Starts from 2.0 s, so the targets lie both behind and ahead of the current place.
            for (int i = 0; i < 20; ++i) Frame(0.1);
            if (!playing) player.Pause();
            player.SetFrame(c.target);
            // A frame of no length shows the result of the seek without moving the clock.
            Frame(0.0);
            EXPECT_EQ(Shown(player), c.shown);
            EXPECT_EQ(player.frame(), c.shown);
            // The clock follows the clamped frame, so a seek to 100 gives 2.9 s.
            EXPECT_NEAR(player.time(), c.shown / 10.0, 1e-4);
            Frame(0.1);
            // Frame 29 has no successor. The next 0.1 s reaches the end and the last picture
            // stays, playing or not.
            if (playing && c.shown < 29) {
                EXPECT_EQ(Shown(player), c.shown + 1) << "plays on from the seek";
            } else {
                EXPECT_EQ(Shown(player), c.shown);
            }
            player.Stop();
        }
    }
}

// 95 frames of 0.1 s are 9.5 s: three full rounds of 3 s and half a second of the fourth.
TEST_F(VideoPlayerTest, LoopingRaisesTheEndAtEveryRound) {
    PlayerLog log;
    auto& player = PlayingPlayer(MakeVideo("clip.mp4"), &log);
    player.SetLooping(true);
    // The log notes ends in engine time, which was already running before playback began.
    const double start = engine.frameTime().time;
    std::vector<int> shown;
    for (int i = 0; i < 95; ++i) {
        Frame(0.1);
        shown.push_back(Shown(player));
    }
    ASSERT_EQ(log.ends.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(log.ends[i] - start, 3.0 * static_cast<double>(i + 1), 1e-3);
    // Entry i was taken after i + 1 frames, so entry 29 shows frame 0 again. No round drops a
    // frame or holds the last one longer.
    for (std::size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i], static_cast<int>((i + 1) % 30)) << i;
    EXPECT_TRUE(player.isPlaying());
    // 9.5 s less three rounds of 3.0 s; the time starts anew with each round.
    EXPECT_NEAR(player.time(), 0.5, 1e-3);
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(VideoPlayerTest, WithoutLoopingItStopsAtTheEndOnce) {
    PlayerLog log;
    auto& player = PlayingPlayer(MakeVideo("clip.mp4"), &log);
    // Half a second more than the clip lasts, to show that the end is raised once and not again in
    // the frames after it.
    for (int i = 0; i < 35; ++i) Frame(0.1);
    ASSERT_EQ(log.ends.size(), 1u);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(Shown(player), 29) << "the last picture stays";
    EXPECT_NEAR(player.time(), 3.0, 1e-3);

    // Back to the first frame, held there until played.
    player.SetFrame(0);
    Frame(0.1);
    EXPECT_EQ(Shown(player), 0);
    Frame(0.1);
    EXPECT_EQ(Shown(player), 0);
    player.Play();
    for (int i = 0; i < 5; ++i) Frame(0.1);
    EXPECT_EQ(Shown(player), 5);
    // 0.5 s played and 3.0 s more pass the end again, which raises the second event.
    for (int i = 0; i < 30; ++i) Frame(0.1);
    EXPECT_EQ(log.ends.size(), 2u);

    // Play at the end starts over.
    player.Play();
    Frame(0.1);
    EXPECT_EQ(Shown(player), 1);
}

TEST_F(VideoPlayerTest, ShowsEveryFrameLayoutWithItsEyesInPlace) {
    struct Case {
        VideoLayout layout;
        int width, height;
        // -1 marks a layout without a right eye. Otherwise it is the pixel offset of the right
        // picture within the frame.
        int rightX, rightY;  // where the right eye's picture starts
    };
    const int w = MediaTestFiles::kEyeWidth;
    const int h = MediaTestFiles::kEyeHeight;
    const Case cases[] = {
        {VideoLayout::Mono, w, h, -1, -1},
        {VideoLayout::TopBottom, w, 2 * h, 0, h},
        {VideoLayout::SideBySide, 2 * w, h, w, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.layout));
        // The spec gives the layout; a stereo frame holds two full eye pictures, so it is twice as
        // high or twice as wide as a mono one.
        VideoSpec spec;
        spec.layout = c.layout;
        auto& player = PlayingPlayer(MakeVideo("layout.mp4", spec));
        for (int i = 0; i < 4; ++i) Frame(0.1);
        ASSERT_TRUE(player.texture());
        EXPECT_EQ(player.texture()->width(), c.width);
        EXPECT_EQ(player.texture()->height(), c.height);
        EXPECT_EQ(Shown(player), 4);
        // The pictures carry an eye mark, 0 for left and 1 for right, so swapped halves fail even
        // though both show the same frame number.
        EXPECT_EQ(MediaTestFiles::ReadEye(*player.texture(), 0, 0), 0) << "left eye (or mono) at the top left";
        if (c.rightX >= 0) {
            EXPECT_EQ(Shown(player, c.rightX, c.rightY), 4);
            EXPECT_EQ(MediaTestFiles::ReadEye(*player.texture(), c.rightX, c.rightY), 1);
        }
        player.Stop();
    }
}

TEST_F(VideoPlayerTest, ScalesIntoATargetTexture) {
    // Twice the size of the clip both ways, so the picture has to be enlarged to fill it.
    auto target = std::make_shared<engine::Texture>(2 * MediaTestFiles::kEyeWidth, 2 * MediaTestFiles::kEyeHeight);
    auto& player = NewPlayer();
    player.SetTargetTexture(target);
    player.SetClip(ClipOf(MakeVideo("clip.mp4")));
    player.Prepare();
    Frame(0.1);
    player.Play();
    for (int i = 0; i < 6; ++i) Frame(0.1);
    // The player draws into the given texture and hands back that same object, not one of its own.
    EXPECT_EQ(player.texture(), target);
    // The last argument, 2, matches the enlargement when the frame number is read.
    EXPECT_EQ(Shown(player, 0, 0, 2), 6);
    const auto revision = target->revision();
    Frame(0.1);
    EXPECT_GT(target->revision(), revision) << "each new frame marks the texture changed";
}

TEST_F(VideoPlayerTest, RoutesTheSoundToItsAudioSource) {
    auto capture = std::make_unique<platform::AudioCaptureOutput>();
    // Kept because the mixer takes ownership on the next line; valid for as long as the mixer
    // lives.
    auto* captured = capture.get();
    platform::AudioMixer mixer(engine, std::move(capture));
    auto& player = PlayingPlayer(MakeVideo("clip.mp4"));
    // One second of game time, which has to yield at least 48000 sample frames.
    for (int i = 0; i < 10; ++i) Frame(0.1);
    const auto& s = captured->samples();
    ASSERT_GE(captured->frames(), 48000u);
    // The last half second heard: a 440 Hz tone crosses zero about 440 times.
    int crossings = 0;
    double energy = 0.0;
    // 24000 sample frames are half a second. A 440 Hz tone crosses zero twice per cycle, so 440 *
    // 2 * 0.5 = 440.
    const std::size_t from = captured->frames() - 24000;
    for (std::size_t f = from + 1; f < captured->frames(); ++f) {
        // Samples of two channels alternate, so f * 2 picks the first channel of sample frame f.
        if ((s[f * 2] >= 0.0f) != (s[(f - 1) * 2] >= 0.0f)) ++crossings;
        energy += static_cast<double>(s[f * 2]) * s[f * 2];
    }
    EXPECT_NEAR(crossings, 440, 20);
    // The mean square must be clearly above zero, since very faint noise could change sign often
    // too.
    EXPECT_GT(energy / 24000.0, 0.001);

    player.Pause();
    Frame(0.1);  // what was queued before the pause
    // From here on the capture holds sound made during the pause alone.
    captured->Clear();
    for (int i = 0; i < 5; ++i) Frame(0.1);
    double paused = 0.0;
    for (float v : captured->samples()) paused += std::fabs(v);
    // Exactly zero: the player must add nothing at all, not merely fade low.
    EXPECT_EQ(paused, 0.0) << "a paused video is silent";
}

TEST_F(VideoPlayerTest, PlaysAFileWithSoundOnly) {
    const std::string plain = dir.file("tone.mp3");
    const std::string withCover = dir.file("cover.mp3");
    std::string error;
    ASSERT_TRUE(MediaTestFiles::MakeMp3(plain, 12.0, 440, 1, error)) << error;
    // Makes a second file with the same sound and a red still attached as cover art. To FFmpeg
    // that is a video stream, which the player must not take for a picture.
    ASSERT_TRUE(MediaTestFiles::RunFfmpeg({"-i", plain, "-f", "lavfi", "-i", "color=c=red:s=32x32:d=1", "-map", "0:a",
                                           "-map", "1:v", "-c:a", "copy", "-c:v", "png", "-frames:v", "1",
                                           "-disposition:v", "attached_pic", "-id3v2_version", "3", withCover},
                                          error))
        << error;
    for (const auto& path : {plain, withCover}) {
        SCOPED_TRACE(path);
        auto capture = std::make_unique<platform::AudioCaptureOutput>();
        auto* captured = capture.get();
        platform::AudioMixer mixer(engine, std::move(capture));
        PlayerLog log;
        auto& player = NewPlayer(&log);
        player.SetUrl(path);
        // Play without Prepare prepares by itself, and the next frame finishes it.
        player.Play();
        Frame(0.1);
        ASSERT_TRUE(player.isPrepared());
        EXPECT_FALSE(player.texture()) << "no picture (cover art is none), no texture";
        // 11 s of playback, long enough for sound decoded ahead to be lost if the player dropped
        // what it could not queue.
        for (int i = 0; i < 110; ++i) Frame(0.1);
        // Every half second heard holds the tone: none was lost to decoding ahead.
        const auto& s = captured->samples();
        ASSERT_GE(captured->frames(), 11u * 48000u);
        // Half-second windows 1 to 21, up to 22 * 24000 = 528000 sample frames, which is the 11 s
        // required above. Window 0 is left out, as it includes the start.
        for (std::size_t window = 1; window < 22; ++window) {
            int crossings = 0;
            for (std::size_t f = window * 24000 + 1; f < (window + 1) * 24000; ++f) {
                if ((s[f * 2] >= 0.0f) != (s[(f - 1) * 2] >= 0.0f)) ++crossings;
            }
            ASSERT_NEAR(crossings, 440, 20) << "half second " << window;
        }
        // 1.5 s more brings playback past the 12 s of the tone, so the end is raised and the
        // player stops.
        for (int i = 0; i < 15; ++i) Frame(0.1);
        EXPECT_EQ(log.ends.size(), 1u);
        EXPECT_FALSE(player.isPlaying());
        // Stopped and switched off before the mixer and the log of this round go out of scope.
        player.Stop();
        player.gameObject().SetActive(false);
    }
}

// Damage shows up as an event inside a frame, never as a prepared player. Play was asked for
// beforehand and must be given up along with it.
TEST_F(VideoPlayerTest, DamagedFilesRaiseTheErrorEvent) {
    // The third case takes the first 1000 bytes of this good file, so it begins like a real video
    // and then breaks off.
    const std::string good = ReadAll(MakeVideo("good.mp4"));
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"text", "this is not a video at all\n"},
        {"cut short", good.substr(0, 1000)},
        {"noise", std::string(4096, '\x5a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".mp4");
        WriteAll(path, c.bytes);
        PlayerLog log;
        auto& player = NewPlayer(&log);
        player.SetClip(ClipOf(path));
        player.Play();
        Frame(0.1);
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_FALSE(log.errors[0].empty());
        EXPECT_FALSE(player.isPrepared());
        EXPECT_FALSE(player.isPlaying());
        EXPECT_EQ(log.prepared, 0);
        // A further frame without a new request must not try the file again and raise the same
        // error.
        Frame(0.1);
        EXPECT_EQ(log.errors.size(), 1u) << "one error per prepare";
        // Preparing again tries again.
        player.Prepare();
        Frame(0.1);
        EXPECT_EQ(log.errors.size(), 2u);
    }
}

// Without a source, Prepare and Play do nothing. Frame -1 stands for no picture.
TEST_F(VideoPlayerTest, NothingToPlayIsNoError) {
    PlayerLog log;
    auto& player = NewPlayer(&log);
    player.Prepare();
    player.Play();
    Frame(0.1);
    EXPECT_FALSE(player.isPrepared());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(player.frame(), -1);
}

TEST_F(VideoPlayerTest, RefusesAddressesOtherThanHttpHttpsAndLocalFiles) {
    const std::string clip = MakeVideo("clip.mp4");
    // Besides other network schemes, these are forms FFmpeg would understand by itself (concat,
    // subfile, pipe, data), relative paths, an address without a host and one with a space.
    const std::string refused[] = {
        "rtmp://127.0.0.1/live/x",
        "ftp://127.0.0.1/clip.mp4",
        "udp://127.0.0.1:5004",
        "concat:" + clip + "|" + clip,
        "subfile,,start,0,end,100,,:" + clip,
        "pipe:0",
        "data:video/mp4;base64,AAAA",
        "file:relative.mp4",
        "relative/clip.mp4",
        "http://",
        "https://127.0.0.1/a b.mp4",
    };
    for (const auto& address : refused) {
        SCOPED_TRACE(address);
        PlayerLog log;
        auto& player = NewPlayer(&log);
        player.SetUrl(address);
        player.Play();
        Frame(0.1);
        ASSERT_EQ(log.errors.size(), 1u);
        // The wording matters: an error from a failed connection or open would mean the address
        // had been tried.
        EXPECT_NE(log.errors[0].find("refused address"), std::string::npos) << log.errors[0];
        EXPECT_FALSE(player.isPlaying());
    }
    // A local file by path or file:// address plays.
    for (const auto& address : {clip, "file://" + clip}) {
        SCOPED_TRACE(address);
        PlayerLog log;
        auto& player = NewPlayer(&log);
        player.SetUrl(address);
        player.Prepare();
        Frame(0.1);
        EXPECT_TRUE(log.errors.empty());
        EXPECT_TRUE(player.isPrepared());
    }
}

TEST_F(VideoPlayerTest, PlaysAStreamOverHttp) {
    testsupport::LocalHttpServer server;
    server.Route("GET", "/clip.mp4",
                 testsupport::LocalHttpServer::Reply{.body = ReadAll(MakeVideo("clip.mp4")), .contentType = "video/mp4"});
    PlayerLog log;
    auto& player = NewPlayer(&log);
    player.SetUrl(server.url("/clip.mp4"));
    player.Play();
    Frame(0.1);
    ASSERT_TRUE(player.isPrepared()) << (log.errors.empty() ? "" : log.errors[0]);
    // The first frame went to preparing, so the picture is still 0. From here each frame moves on
    // by one, as with a local file.
    EXPECT_EQ(Shown(player), 0);
    for (int i = 1; i <= 8; ++i) {
        Frame(0.1);
        ASSERT_EQ(Shown(player), i);
    }
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(VideoPlayerTest, AStreamCannotReachBeyondHttp) {
    // A playlist served over http whose segment is a local file: the stream's
    // protocols do not include files, so FFmpeg must not open it.
    const std::string clip = MakeVideo("clip.mp4");
    testsupport::LocalHttpServer server;
    server.Route("GET", "/list.m3u8",
                 testsupport::LocalHttpServer::Reply{
                     .body = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:3\n#EXTINF:3.0,\nfile://" + clip +
                             "\n#EXT-X-ENDLIST\n",
                     .contentType = "application/vnd.apple.mpegurl"});
    PlayerLog log;
    auto& player = NewPlayer(&log);
    player.SetUrl(server.url("/list.m3u8"));
    player.Play();
    Frame(0.1);
    // The playlist was really fetched, so the failure comes from what it refers to and not from an
    // unreachable server.
    EXPECT_EQ(server.requestCount("/list.m3u8"), 1u);
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_FALSE(player.isPrepared());
}

TEST_F(VideoPlayerTest, StoppingAStalledStreamDoesNotWaitForIt) {
    testsupport::LocalHttpServer server;
    testsupport::LocalHttpServer::Reply reply{.body = ReadAll(MakeVideo("clip.mp4")), .contentType = "video/mp4"};
    reply.stallAfterBytes = 200;  // the reader blocks inside FFmpeg
    server.Route("GET", "/clip.mp4", reply);
    auto& player = NewPlayer();
    // Frames must not wait for the decoder here, since it is stuck and Frame(0.1) below has to
    // return.
    player.SetWaitForFrames(false);
    player.SetUrl(server.url("/clip.mp4"));
    player.Play();
    // Waits in real time, 20000 tries of at least 1 ms, until the request has arrived. Otherwise
    // Stop might come before the stream was even opened and prove nothing.
    for (int i = 0; i < 20000 && server.requestCount("/clip.mp4") == 0; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(server.requestCount("/clip.mp4"), 1u);
    Frame(0.1);
    EXPECT_FALSE(player.isPrepared());
    player.Stop();  // interrupts the blocked read; a hang here fails the test by its time-out
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(VideoPlayerTest, StopEndsDecodingAndPlayPreparesAgain) {
    PlayerLog log;
    auto& player = PlayingPlayer(MakeVideo("clip.mp4"), &log);
    for (int i = 0; i < 10; ++i) Frame(0.1);
    player.Stop();
    EXPECT_FALSE(player.isPrepared());
    EXPECT_FALSE(player.isPlaying());
    // Stop puts the player back to its unprepared state: no frame, time 0.
    EXPECT_EQ(player.frame(), -1);
    EXPECT_DOUBLE_EQ(player.time(), 0.0);

    player.Play();
    Frame(0.1);
    // The log already held one prepare from the first start. Play after Stop prepares anew, and
    // that frame shows picture 0.
    EXPECT_EQ(log.prepared, 2);
    EXPECT_EQ(Shown(player), 0) << "from the start again";
    Frame(0.1);
    EXPECT_EQ(Shown(player), 1);
}

TEST_F(VideoPlayerTest, SettingTheSameSourceAgainChangesNothing) {
    const std::string clip = MakeVideo("clip.mp4");
    auto& player = NewPlayer();
    player.SetUrl(clip);
    player.Play();
    for (int i = 0; i < 5; ++i) Frame(0.1);
    // Five frames but picture 4, because the first one prepared the clip.
    ASSERT_EQ(Shown(player), 4);
    // The address is the same, so playback goes on to frame 5 without a new start.
    player.SetUrl(clip);
    Frame(0.1);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(Shown(player), 5);

    // It names the same file, but the addresses are compared as written.
    player.SetUrl("file://" + clip);  // a different address stops the player
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.isPrepared());
}

TEST_F(VideoPlayerTest, HandlersMayStopOrSeekTheirPlayer) {
    auto& player = PlayingPlayer(MakeVideo("clip.mp4"));
    int ends = 0;
    // The handler seeks while the event is being raised, so the player must cope with its own
    // state changing under it.
    player.endOfClip.Subscribe([&](VideoPlayer& p) {
        ++ends;
        p.SetFrame(0);  // play once, then back to the start
    });
    // 3.2 s take the 3 s clip past its end. The player has stopped there, so the seek shows frame
    // 0 and holds it, and no second end follows.
    for (int i = 0; i < 32; ++i) Frame(0.1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(Shown(player), 0);

    player.errorReceived.Subscribe([](VideoPlayer& p, const std::string&) { p.Stop(); });
    // Replaces the clip with an address that is refused, which raises the error event in the next
    // frame.
    player.SetUrl("rtmp://127.0.0.1/x");
    player.Play();
    Frame(0.1);  // the handler's Stop inside the raise must be safe
    EXPECT_FALSE(player.isPlaying());
}

}  // namespace
