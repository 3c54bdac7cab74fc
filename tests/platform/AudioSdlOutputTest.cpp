/*
 * Opens SDL audio output by driver name and checks its limits: the dummy driver accepts sound but
 * keeps a bounded queue, an unnamed driver still opens, and an unknown one yields an error text.
 */
#include "platform/AudioSdlOutput.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/AudioMixer.h"

using platform::AudioSdlOutput;

namespace {

TEST(AudioSdlOutputTest, TheDummyDriverTakesSoundAndTheQueueStaysShort) {
    std::string error;
    auto output = AudioSdlOutput::Open("dummy", error, 0.2);
    ASSERT_TRUE(output) << error;
    EXPECT_EQ(output->driverName(), "dummy");
    std::vector<float> second(platform::AudioMixer::kSampleRate * 2, 0.25f);
    // The buffer holds two floats per frame, while Write counts frames. Of 48000 frames at most
    // 0.2 s, or 9600, may wait, so at least 38400 are dropped.
    output->Write(second.data(), platform::AudioMixer::kSampleRate);
    // Game time may run ahead of the device: what exceeds the latency is dropped, not queued.
    EXPECT_LE(output->queuedFrames(), static_cast<std::size_t>(0.2 * platform::AudioMixer::kSampleRate));
    EXPECT_GE(output->droppedFrames(), static_cast<std::uint64_t>(0.8 * platform::AudioMixer::kSampleRate));
}

TEST(AudioSdlOutputTest, WithoutAChosenDriverSomethingOpens) {
    std::string error;
    auto output = AudioSdlOutput::Open("", error);
    ASSERT_TRUE(output) << error;
    EXPECT_FALSE(output->driverName().empty());
}

TEST(AudioSdlOutputTest, AnUnknownDriverIsAnError) {
    std::string error;
    EXPECT_FALSE(AudioSdlOutput::Open("no-such-driver", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
