/*
 * Checks how sound files become playable clips, using real media files generated into a temporary
 * directory. Load hands back a clip at once in the Loading state; a worker decodes it, and the
 * next engine step turns it ready or failed and calls its subscribers. The tests therefore wait
 * for the worker first and step the engine afterwards. A manual clock drives the engine, so
 * playback positions follow from the frame times, and a capture output keeps what the mixer
 * produced.
 */
#include "platform/AudioClipLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/AudioMixer.h"
#include "platform/AudioOutput.h"
#include "platform/AudioSource.h"
#include "support/MediaTestFiles.h"
#include "support/TempDir.h"

using platform::AudioClip;
using platform::AudioClipLoader;
using platform::AudioMixer;
using testsupport::MediaTestFiles;
using namespace std::chrono_literals;

namespace {

constexpr auto kBound = 20s;  // a bound, never a timing

// Zero crossings per second of the left channel.
double CrossingsPerSecond(const std::vector<float>& interleaved, int channels) {
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    int crossings = 0;
    for (std::size_t f = 1; f < frames; ++f) {
        // Zero counts as positive, so a run of silence adds no crossings.
        const bool now = interleaved[f * static_cast<std::size_t>(channels)] >= 0.0f;
        const bool before = interleaved[(f - 1) * static_cast<std::size_t>(channels)] >= 0.0f;
        if (now != before) ++crossings;
    }
    // A sine crosses zero twice per cycle, so a 440 Hz tone gives about 880. There must be at
    // least one frame, since the length in seconds is the divisor.
    return crossings / (static_cast<double>(frames) / AudioMixer::kSampleRate);
}

class AudioClipLoaderTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    engine::ManualClock clock;
    engine::Engine engine{clock};
    AudioClipLoader loader;
    // Points into the object the mixer owns, so it must not be used after `mixer.reset()`.
    platform::AudioCaptureOutput* output = nullptr;
    std::unique_ptr<AudioMixer> mixer;

    void SetUp() override {
        // The loader joins before the mixer is built; the playback test relies on a clip turning
        // ready before the same frame's sound is mixed.
        engine.AddFrameService(loader);
        auto capture = std::make_unique<platform::AudioCaptureOutput>();
        output = capture.get();
        mixer = std::make_unique<AudioMixer>(engine, std::move(capture));
    }
    void TearDown() override {
        mixer.reset();
        // Members are destroyed in reverse order, `loader` before `engine`, so the service is
        // taken out while both still exist.
        engine.RemoveFrameService(loader);
    }
    std::string Mp3(const std::string& name, double seconds, int frequency, int channels = 1) {
        const std::string path = dir.file(name);
        std::string error;
        // ASSERT macros need a void function; this one returns a value, so it records the failure
        // and carries on.
        if (!MediaTestFiles::MakeMp3(path, seconds, frequency, channels, error)) ADD_FAILURE() << error;
        return path;
    }
    void Frame(double dt = 0.02) {
        clock.Advance(dt);
        engine.Step();
    }
    // Lets the worker finish, then one frame delivers.
    void Deliver() {
        ASSERT_TRUE(loader.WaitUntilIdle(kBound));
        Frame();
    }
};

TEST_F(AudioClipLoaderTest, DecodesMpegAudioAndSaysWhenReady) {
    struct Case {
        int channels;
        int frequency;
    };
    for (const Case c : {Case{1, 440}, Case{2, 1000}}) {
        SCOPED_TRACE(c.channels);
        const std::string path = Mp3("tone.mp3", 2.0, c.frequency, c.channels);
        // A plain path and a file URL must give the same clip and the same name.
        for (const std::string& address : {path, "file://" + path}) {
            auto clip = loader.Load(address);
            int ready = 0;
            // Subscribing after Load is early enough, because the answer comes only within an
            // engine step.
            clip->ready.Subscribe([&](AudioClip& c2) {
                ++ready;
                EXPECT_EQ(&c2, clip.get());
            });
            EXPECT_EQ(clip->loadState(), AudioClip::LoadState::Loading);
            EXPECT_DOUBLE_EQ(clip->length(), 0.0);
            EXPECT_EQ(clip->name(), "tone.mp3");
            ASSERT_TRUE(loader.WaitUntilIdle(kBound));
            EXPECT_FALSE(clip->isReady()) << "the answer waits for the main loop";
            Frame();
            EXPECT_EQ(ready, 1);
            ASSERT_TRUE(clip->isReady());
            EXPECT_EQ(clip->channels(), c.channels);
            EXPECT_NEAR(clip->length(), 2.0, 0.06);
            // Two crossings per cycle: 440 Hz must give 880 within 13.2, and 1000 Hz must give
            // 2000 within 30. A wrong sample rate or channel count would miss this.
            EXPECT_NEAR(CrossingsPerSecond(clip->samples(), clip->channels()), 2.0 * c.frequency, 0.03 * c.frequency);
            // A further frame must not announce the same clip again.
            Frame();
            EXPECT_EQ(ready, 1);
        }
    }
}

TEST_F(AudioClipLoaderTest, TheSoundOfAVideoFileLoadsToo) {
    const std::string path = dir.file("clip.mp4");
    std::string error;
    ASSERT_TRUE(MediaTestFiles::MakeVideo(path, {}, error)) << error;
    auto clip = loader.Load(path);
    Deliver();
    ASSERT_TRUE(clip->isReady()) << clip->error();
    EXPECT_NEAR(clip->length(), 3.0, 0.06);
    // 880 crossings per second correspond to a 440 Hz tone.
    EXPECT_NEAR(CrossingsPerSecond(clip->samples(), clip->channels()), 880.0, 20.0);
}

TEST_F(AudioClipLoaderTest, FailuresAreReportedOnTheMainLoop) {
    std::ofstream(dir.file("text.mp3")) << "no sound in here";
    const std::string silentVideo = dir.file("silent.mp4");
    std::string makeError;
    testsupport::VideoSpec spec;
    spec.tone = false;
    ASSERT_TRUE(MediaTestFiles::MakeVideo(silentVideo, spec, makeError)) << makeError;
    const std::string addresses[] = {dir.file("missing.mp3"), dir.file("text.mp3"), silentVideo,
                                     "http://127.0.0.1/tone.mp3", "relative.mp3", ""};
    for (const auto& address : addresses) {
        SCOPED_TRACE(address);
        auto clip = loader.Load(address);
        std::string reported;
        // An address refused straight away must still be reported in a later frame: a report made
        // inside Load would come before this subscription and leave `reported` empty.
        clip->failed.Subscribe([&](AudioClip&, const std::string& e) { reported = e; });
        Deliver();
        EXPECT_EQ(clip->loadState(), AudioClip::LoadState::Failed);
        EXPECT_FALSE(reported.empty());
        EXPECT_EQ(reported, clip->error());
    }
}

TEST_F(AudioClipLoaderTest, ASourcePlaysALoadingClipOnlyOnceReadyAndNotAfterAStop) {
    const std::string path = Mp3("tone.mp3", 1.0, 440);
    for (const bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "stopped while loading" : "left to play");
        auto& source = engine.CreateObject("Ambient").AddComponent<platform::AudioSource>();
        source.SetClip(loader.Load(path));
        source.Play();
        EXPECT_TRUE(source.isPlaying());
        if (stopFirst) source.Stop();
        EXPECT_DOUBLE_EQ(source.time(), 0.0);
        Deliver();  // the clip turns ready before this frame's sound is mixed
        ASSERT_TRUE(source.clip()->isReady());
        // Playing starts within the delivering frame, so one frame of 0.02 s has already been
        // heard.
        EXPECT_NEAR(source.time(), stopFirst ? 0.0 : 0.02, 0.001);
        // Drops that first frame, so the sum below covers just the next ten: 0.02 + 10 * 0.02 =
        // 0.22.
        output->Clear();
        for (int i = 0; i < 10; ++i) Frame();
        double heard = 0.0;
        for (float v : output->samples()) heard += std::fabs(v);
        if (stopFirst) {
            EXPECT_EQ(heard, 0.0);
            EXPECT_FALSE(source.isPlaying());
            EXPECT_DOUBLE_EQ(source.time(), 0.0);
        } else {
            EXPECT_GT(heard, 0.0);
            EXPECT_TRUE(source.isPlaying());
            EXPECT_NEAR(source.time(), 0.22, 0.001);
        }
        // The object stays in the engine for the next round, where its one-second clip would
        // otherwise still sound and spoil the check for silence.
        source.Stop();
    }
}

TEST_F(AudioClipLoaderTest, AClipDroppedWhileLoadingIsNeverAnswered) {
    const std::string path = Mp3("tone.mp3", 1.0, 440);
    std::weak_ptr<AudioClip> dropped;
    {
        auto clip = loader.Load(path);
        dropped = clip;
    }
    auto kept = loader.Load(path);
    Deliver();
    // Checked after delivery, so the loader may hold the clip while decoding but must not keep it
    // alive afterwards.
    EXPECT_TRUE(dropped.expired());
    EXPECT_TRUE(kept->isReady()) << "the loader goes on with the next";
}

TEST_F(AudioClipLoaderTest, LongSoundsAreCut) {
    const std::string path = Mp3("long.mp3", 3.0, 440);
    AudioClipLoader::Options options;
    options.maxSeconds = 1.0;
    std::string error;
    // Decodes directly on the calling thread, with neither worker nor frame involved.
    auto decoded = AudioClipLoader::Decode(path, options.maxSeconds, nullptr, error);
    ASSERT_TRUE(decoded) << error;
    // One second of mono is one sample per frame, hence exactly the sample rate. Cutting counts as
    // success with a warning, not as an error.
    EXPECT_EQ(decoded->samples.size(), static_cast<std::size_t>(AudioMixer::kSampleRate));
    EXPECT_FALSE(decoded->warning.empty());
}

}  // namespace
