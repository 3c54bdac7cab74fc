/*
 * Checks the generated interface sounds by measuring their samples. Each clip must be mono, within
 * its length limits, loud enough without nearing full scale, silent at both ends and identical
 * when made again. The sounds are then compared with each other by peak level, length and sign
 * changes, the last standing in for pitch.
 */
#include "app/InterfaceSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using app::InterfaceSounds;

float Peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float peak = 0.0f;
    for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(s[i]));
    return peak;
}

// Sign changes per sample: a rough measure of how high the sound is.
double CrossingRate(const std::vector<float>& s, std::size_t from, std::size_t to) {
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        // Zero counts as positive, so the run -0.1, 0, 0.1 is one crossing and not two.
        if ((s[i - 1] < 0.0f) != (s[i] < 0.0f)) ++crossings;
    }
    return static_cast<double>(crossings) / static_cast<double>(to - from);
}

TEST(InterfaceSounds, ShortMonoClipsThatStartAndEndSilently) {
    struct Case {
        const char* name;
        std::function<platform::AudioClipPtr()> make;
        double minSeconds, maxSeconds;
    };
    const Case cases[] = {
        {"swipe", InterfaceSounds::Swipe, 0.1, 0.25},
        {"hover", InterfaceSounds::Hover, 0.02, 0.06},
        {"interact", InterfaceSounds::Interact, 0.04, 0.15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::AudioClipPtr clip = c.make();
        ASSERT_TRUE(clip && clip->isReady());
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_GE(clip->length(), c.minSeconds);
        EXPECT_LE(clip->length(), c.maxSeconds);
        const std::vector<float>& s = clip->samples();
        // Stops the test before the edge checks below, which read three samples from each end,
        // could go out of range.
        ASSERT_GT(s.size(), 10u);
        EXPECT_GT(Peak(s, 0, s.size()), 0.2f) << "audible";
        EXPECT_LE(Peak(s, 0, s.size()), 0.8f) << "with headroom";
        // No click at either edge: the sound ramps from and to zero over a millisecond or more.
        const float peak = Peak(s, 0, s.size());
        EXPECT_EQ(s.front(), 0.0f);
        EXPECT_EQ(s.back(), 0.0f);
        // The limit follows the clip's own peak: with a peak of 0.5, the first three samples may
        // reach 0.05.
        EXPECT_LE(Peak(s, 0, 3), 0.1f * peak);
        EXPECT_LE(Peak(s, s.size() - 3, s.size()), 0.1f * peak);
        EXPECT_EQ(c.make()->samples(), s) << "the same sound on every run";
    }
}

TEST(InterfaceSounds, TheSwipeRisesAndTheHoverTickIsSofterAndShorterThanTheClick) {
    const std::vector<float> swipe = InterfaceSounds::Swipe()->samples();
    const std::size_t half = swipe.size() / 2;
    // The rate is taken per sample, so the two halves compare fairly even when an odd size makes
    // the second one longer.
    EXPECT_GT(CrossingRate(swipe, half, swipe.size()), 1.5 * CrossingRate(swipe, 0, half));

    const auto hover = InterfaceSounds::Hover();
    const auto interact = InterfaceSounds::Interact();
    EXPECT_LT(hover->length(), interact->length());
    // What counts is the level as played, so each peak is multiplied by the volume meant for its
    // sound.
    EXPECT_LT(Peak(hover->samples(), 0, hover->samples().size()) * InterfaceSounds::kHoverVolume,
              Peak(interact->samples(), 0, interact->samples().size()) * InterfaceSounds::kInteractVolume);
    for (float volume : {InterfaceSounds::kSwipeVolume, InterfaceSounds::kHoverVolume, InterfaceSounds::kInteractVolume}) {
        EXPECT_GT(volume, 0.0f);
        EXPECT_LE(volume, 0.5f) << "below the content's sound";
    }
}

}  // namespace
