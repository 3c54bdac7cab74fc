/*
 * Runs volume fades as coroutines on a Runner component and checks them against a manual clock, so
 * that each frame has a known length. A test gets a looping source from Playing, hands it to
 * AudioFade::FadeOut and steps time with Frame, reading the volume, the playing state and IsFading
 * in between. The first fade step happens inside StartCoroutine and uses the length of the last
 * frame, so one frame must have run before a fade starts.
 */
#include "viewer/AudioFade.h"

#include <gtest/gtest.h>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/AudioClip.h"
#include "platform/AudioMixer.h"
#include "platform/AudioSource.h"

namespace {

using viewer::AudioFade;

class Runner : public engine::Component {};

class AudioFadeTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock};
    platform::AudioMixer mixer{engine, nullptr};
    Runner& runner = engine.CreateObject("Runner").AddComponent<Runner>();

    // Gives the engine a last frame of 0.1 s; the first step of a fade, taken before the test runs
    // a frame of its own, is sized by it.
    AudioFadeTest() { Frame(); }

    // A source playing a long tone at `volume`.
    platform::AudioSource& Playing(float volume = 1.0f) {
        auto& source = engine.CreateObject("Source").AddComponent<platform::AudioSource>();
        // Ten seconds of tone, looped below, so the source never runs out by itself and a stop can
        // only come from the fade.
        source.SetClip(platform::AudioClip::FromPcm("tone", 1, std::vector<float>(platform::AudioMixer::kSampleRate * 10, 0.5f)));
        source.SetVolume(volume);
        source.SetLoop(true);
        source.Play();
        return source;
    }
    void Frame(double dt = 0.1) {
        clock.Advance(dt);
        engine.Step();
    }
};

TEST_F(AudioFadeTest, NoFadeTimeStopsAtOnceAndKeepsTheVolume) {
    for (const float fadeTime : {0.0f, -1.0f}) {
        auto& source = Playing(0.7f);
        runner.StartCoroutine(AudioFade::FadeOut(&source, fadeTime));
        EXPECT_FALSE(source.isPlaying()) << fadeTime;
        EXPECT_FLOAT_EQ(source.volume(), 0.7f);
        EXPECT_FALSE(AudioFade::IsFading(source));
    }
}

TEST_F(AudioFadeTest, TheVolumeFallsFrameByFrameThenTheSourceStopsWithItsOldVolume) {
    auto& source = Playing(0.8f);
    runner.StartCoroutine(AudioFade::FadeOut(&source, 0.5f));
    // The first step runs at once with the last frame's 0.1 s: a fifth of the start volume goes.
    EXPECT_FLOAT_EQ(source.volume(), 0.64f);
    EXPECT_TRUE(AudioFade::IsFading(source));
    // Each 0.1 s frame takes 0.8 * 0.1 / 0.5 = 0.16 off the volume: 0.64, 0.48, 0.32, 0.16. The
    // rounding errors of the steps add up, hence the tolerance.
    for (const float expected : {0.48f, 0.32f, 0.16f}) {
        Frame();
        EXPECT_NEAR(source.volume(), expected, 1e-5f);
        EXPECT_TRUE(source.isPlaying());
    }
    Frame();  // down to 0
    Frame();  // seen at 0: stop and restore
    EXPECT_FALSE(source.isPlaying());
    EXPECT_FLOAT_EQ(source.volume(), 0.8f) << "the next play starts as loud as before";
    EXPECT_FALSE(AudioFade::IsFading(source));
}

TEST_F(AudioFadeTest, ASecondFadeOfAFadingSourceIsIgnored) {
    // As the audio spots do while a render loads: a fade asked for every frame.
    auto& source = Playing(1.0f);
    // The bound of twelve keeps the test from hanging if the source never stops.
    for (int i = 0; i < 12 && source.isPlaying(); ++i) {
        runner.StartCoroutine(AudioFade::FadeOut(&source, 0.5f));
        Frame();
    }
    EXPECT_FALSE(source.isPlaying());
    EXPECT_FLOAT_EQ(source.volume(), 1.0f) << "a later fade would have restored a lowered volume";

    source.Play();
    Frame();
    EXPECT_TRUE(source.isPlaying()) << "nothing fades it any more";
    EXPECT_FLOAT_EQ(source.volume(), 1.0f);
}

TEST_F(AudioFadeTest, AFadeEndsWithItsSourceOrItsRoutine) {
    auto& doomed = Playing();
    runner.StartCoroutine(AudioFade::FadeOut(&doomed, 1.0f));
    engine.Destroy(doomed.gameObject());
    // The runner outlives the source, so its routine is resumed with the source gone; getting
    // through both frames is the whole check.
    Frame();
    Frame();

    auto& source = Playing();
    auto& owner = engine.CreateObject("Owner").AddComponent<Runner>();
    owner.StartCoroutine(AudioFade::FadeOut(&source, 1.0f));
    EXPECT_TRUE(AudioFade::IsFading(source));
    engine.Destroy(owner.gameObject());
    Frame();
    EXPECT_FALSE(AudioFade::IsFading(source)) << "a fade stopped from outside frees its source";
    // Read and not written as a number: a fade broken off from outside does not put the old volume
    // back, and the zero-time fade has to keep what it finds.
    const float left = source.volume();
    runner.StartCoroutine(AudioFade::FadeOut(&source, 0.0f));
    EXPECT_FALSE(source.isPlaying());
    EXPECT_FLOAT_EQ(source.volume(), left);
}

TEST_F(AudioFadeTest, ASilentSourceStopsAtOnce) {
    auto& source = Playing(0.0f);
    // The fade time is a full second and no frame follows, so the stop must come from the first
    // step, which already finds the volume at 0.
    runner.StartCoroutine(AudioFade::FadeOut(&source, 1.0f));
    EXPECT_FALSE(source.isPlaying());
    EXPECT_FLOAT_EQ(source.volume(), 0.0f);
}

}  // namespace
