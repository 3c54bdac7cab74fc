/*
 * Checks playback by comparing the very samples that reach a capture output. Each test creates
 * sources on engine objects, advances a manual clock and steps the engine, whereupon the mixer
 * renders as many frames as the game time calls for. At 48000 frames per second a step of 0.02 s
 * gives 960 frames. Clips with numbered samples show which part of a clip was heard, and constant
 * ones show volume and clipping.
 */
#include "platform/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/AudioMixer.h"
#include "platform/AudioOutput.h"

using platform::AudioClip;
using platform::AudioMixer;
using platform::AudioSource;

namespace {

constexpr int kRate = AudioMixer::kSampleRate;

// A mono clip whose sample i is (i + 1) / 100000: every sample heard says where it came from.
platform::AudioClipPtr Ramp(double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * kRate));
    // Counting from one keeps the first sample apart from silence. Two seconds end at 96000 /
    // 100000 = 0.96; a ramp longer than 100000 samples would pass full scale and be clipped.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i + 1) / 100000.0f;
    return AudioClip::FromPcm("ramp", 1, std::move(samples));
}

class AudioSourceTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock};
    // Owned by the mixer and valid until TearDown resets it.
    platform::AudioCaptureOutput* output = nullptr;
    std::unique_ptr<AudioMixer> mixer;

    void SetUp() override {
        auto capture = std::make_unique<platform::AudioCaptureOutput>();
        output = capture.get();
        mixer = std::make_unique<AudioMixer>(engine, std::move(capture));
    }
    void TearDown() override { mixer.reset(); }

    AudioSource& NewSource(const std::string& name = "Source") {
        return engine.CreateObject(name).AddComponent<AudioSource>();
    }
    void Frame(double dt) {
        clock.Advance(dt);
        engine.Step();
    }
    // The left channel of what was heard, from frame `from` on.
    std::vector<float> Heard(std::size_t from = 0) const {
        std::vector<float> left;
        // The output is interleaved stereo, so frame f has its left sample at 2f and its right one
        // at 2f + 1.
        for (std::size_t f = from; f < output->frames(); ++f) left.push_back(output->samples()[f * 2]);
        return left;
    }
};

TEST_F(AudioSourceTest, TimeAdvancesWithGameTimeAndTheMixerHearsTheClip) {
    auto& source = NewSource();
    source.SetClip(Ramp(2.0));
    EXPECT_DOUBLE_EQ(source.length(), 2.0);
    Frame(0.02);  // the mixer's first frame: nothing played yet
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    for (int i = 1; i <= 50; ++i) {
        Frame(0.02);
        EXPECT_NEAR(source.time(), i * 0.02, 1.0 / kRate);
    }
    // The position also counts the silent first frame: 1 + 50 steps of 960 frames.
    EXPECT_EQ(mixer->position(), 51 * 960);
    // Skips that silent frame, so index 0 here is the first sample of the clip.
    const auto heard = Heard(960);
    ASSERT_EQ(heard.size(), 50u * 960u);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        ASSERT_FLOAT_EQ(heard[i], static_cast<float>(i + 1) / 100000.0f) << i;
        ASSERT_FLOAT_EQ(output->samples()[(960 + i) * 2 + 1], heard[i]) << "mono is heard on both sides";
    }
    // Scaled game time moves it; a stopped clock does not.
    engine.SetTimeScale(0.5f);
    const double before = source.time();
    Frame(0.1);
    // 0.1 s at half speed moves the source by 0.05 s; the frame at scale zero below adds nothing
    // to that.
    EXPECT_NEAR(source.time() - before, 0.05, 1.0 / kRate);
    engine.SetTimeScale(0.0f);
    Frame(0.1);
    EXPECT_NEAR(source.time() - before, 0.05, 1.0 / kRate);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndIsNotPlaying) {
    auto& source = NewSource();
    source.SetClip(Ramp(2.0));
    source.Play();
    for (int i = 0; i < 10; ++i) Frame(0.02);
    const double at = source.time();
    source.Pause();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(source.isPaused());
    const std::size_t mark = output->frames();
    for (int i = 0; i < 10; ++i) Frame(0.02);
    EXPECT_DOUBLE_EQ(source.time(), at);
    for (float v : Heard(mark)) ASSERT_EQ(v, 0.0f);

    source.UnPause();
    EXPECT_TRUE(source.isPlaying());
    const std::size_t resumed = output->frames();
    Frame(0.02);
    const auto heard = Heard(resumed);
    // Ten frames of 0.02 s reach 0.2 s, so the next sample is number 9600, with the value 0.09601.
    // Rounding guards against a product just below the whole number.
    const auto next = static_cast<std::size_t>(std::llround(at * kRate));
    EXPECT_FLOAT_EQ(heard.front(), static_cast<float>(next + 1) / 100000.0f) << "on from where it paused";
}

TEST_F(AudioSourceTest, PlayStopAndEnds) {
    struct Case {
        const char* name;
        bool loop;
        double play;      // seconds of game time
        bool playing;     // afterwards
        double time;
    };
    // The clip lasts 0.1 s. Looping wraps the time: 0.14 leaves 0.04, and 0.32 leaves 0.02 after
    // three rounds. Without looping, the end stops the source and returns it to zero.
    const Case cases[] = {
        {"once, before the end", false, 0.06, true, 0.06},
        {"once, past the end", false, 0.14, false, 0.0},
        {"looping, past the end", true, 0.14, true, 0.04},
        {"looping, three rounds", true, 0.32, true, 0.02},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& source = NewSource(c.name);
        source.SetClip(Ramp(0.1));
        source.SetLoop(c.loop);
        source.Play();
        // Rounds because a quotient such as 0.14 / 0.02 may fall just short of 7, and truncation
        // would then lose a frame.
        for (int i = 0; i < static_cast<int>(std::lround(c.play / 0.02)); ++i) Frame(0.02);
        EXPECT_EQ(source.isPlaying(), c.playing);
        EXPECT_NEAR(source.time(), c.time, 1.0 / kRate);
        source.Stop();
        EXPECT_FALSE(source.isPlaying());
        EXPECT_DOUBLE_EQ(source.time(), 0.0);
    }
    // Play always starts from the beginning.
    auto& source = NewSource();
    source.SetClip(Ramp(1.0));
    source.Play();
    for (int i = 0; i < 5; ++i) Frame(0.02);
    // Called while already playing, at 0.1 s, so this shows a restart rather than a first start.
    source.Play();
    EXPECT_DOUBLE_EQ(source.time(), 0.0);
}

TEST_F(AudioSourceTest, MixesSourcesAtTheirVolumeWithinFullScale) {
    auto clip = AudioClip::FromPcm("loud", 2, std::vector<float>(static_cast<std::size_t>(kRate) * 2, 0.8f));
    auto& a = NewSource("a");
    auto& b = NewSource("b");
    auto& quiet = NewSource("quiet");
    a.SetClip(clip);
    b.SetClip(clip);
    quiet.SetClip(clip);
    quiet.SetVolume(0.25f);
    quiet.Play();
    Frame(0.02);
    // 0.8 * 0.25 = 0.2, with one source playing.
    for (float v : Heard()) ASSERT_FLOAT_EQ(v, 0.2f);
    a.Play();
    b.Play();
    const std::size_t mark = output->frames();
    Frame(0.02);
    // The sum would be 0.8 + 0.8 + 0.2 = 1.8, so the mixer has to limit it to 1.
    for (float v : Heard(mark)) ASSERT_FLOAT_EQ(v, 1.0f) << "clipped to full scale";

    for (const auto& [given, kept] : std::vector<std::pair<float, float>>{{-1.0f, 0.0f}, {2.0f, 1.0f}, {0.5f, 0.5f}}) {
        quiet.SetVolume(given);
        EXPECT_FLOAT_EQ(quiet.volume(), kept);
    }
    // Not a number is ignored and the former volume stays; the 0.5 expected next is what the last
    // pair of the loop left behind.
    quiet.SetVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(quiet.volume(), 0.5f);
}

TEST_F(AudioSourceTest, SourcesOnInactiveObjectsOrDisabledStandStill) {
    auto& source = NewSource();
    source.SetClip(Ramp(1.0));
    source.Play();
    Frame(0.1);
    const double at = source.time();
    source.gameObject().SetActive(false);
    Frame(0.1);
    EXPECT_DOUBLE_EQ(source.time(), at);
    source.gameObject().SetActive(true);
    source.SetEnabled(false);
    Frame(0.1);
    EXPECT_DOUBLE_EQ(source.time(), at);
    // No second call to Play: the source goes on by itself from where it was held.
    source.SetEnabled(true);
    Frame(0.1);
    EXPECT_GT(source.time(), at);
}

TEST_F(AudioSourceTest, StreamedSoundIsHeardAsItArrivesAndStaysShort) {
    auto& source = NewSource();
    source.SetVolume(0.5f);
    std::vector<float> block(960 * 2, 0.4f);
    // Queued sound needs neither a clip nor Play. The count is in frames, so the block holds 960 *
    // 2 floats.
    source.QueueStream(block.data(), 960);
    Frame(0.04);  // asks for 1920 frames; 960 are there
    const auto heard = Heard();
    ASSERT_EQ(heard.size(), 1920u);
    // The source's volume applies to streams too: 0.4 * 0.5 = 0.2. What has not arrived is filled
    // with silence.
    for (std::size_t i = 0; i < 960; ++i) ASSERT_FLOAT_EQ(heard[i], 0.2f);
    for (std::size_t i = 960; i < 1920; ++i) ASSERT_FLOAT_EQ(heard[i], 0.0f);

    std::vector<float> long_(static_cast<std::size_t>(kRate) * 2 * 2, 0.1f);
    // Offers two seconds, 96000 frames, of which 24000 may remain queued.
    source.QueueStream(long_.data(), static_cast<std::size_t>(kRate) * 2);
    EXPECT_EQ(source.queuedStreamFrames(), static_cast<std::size_t>(kRate / 2)) << "at most half a second waits";
}

}  // namespace
