#include "app/InterfaceSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/AudioMixer.h"

namespace app {

namespace {

constexpr double kRate = platform::AudioMixer::kSampleRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

std::size_t FramesOf(double seconds) { return static_cast<std::size_t>(seconds * kRate); }

// Linear ramps at both ends, so the sound starts and stops at zero.
void Edges(std::vector<float>& samples, double fadeIn, double fadeOut) {
    const std::size_t in = std::max<std::size_t>(FramesOf(fadeIn), 1);
    const std::size_t out = std::max<std::size_t>(FramesOf(fadeOut), 1);
    const std::size_t n = samples.size();
    for (std::size_t i = 0; i < n; ++i) {
        double gain = 1.0;
        if (i < in) gain = std::min(gain, static_cast<double>(i) / static_cast<double>(in));
        if (n - 1 - i < out) gain = std::min(gain, static_cast<double>(n - 1 - i) / static_cast<double>(out));
        samples[i] = static_cast<float>(samples[i] * gain);
    }
}

// Scales the loudest sample to `peak`.
void Normalize(std::vector<float>& samples, float peak) {
    float loudest = 0.0f;
    for (float s : samples) loudest = std::max(loudest, std::abs(s));
    if (loudest <= 0.0f) return;
    for (float& s : samples) s *= peak / loudest;
}

// Partials of a struck sound: frequency (Hz), amplitude, decay time (s).
struct Partial {
    double frequency;
    double amplitude;
    double decay;
};

std::vector<float> Struck(double seconds, std::initializer_list<Partial> partials) {
    std::vector<float> samples(FramesOf(seconds));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double s = 0.0;
        for (const Partial& p : partials) s += p.amplitude * std::exp(-t / p.decay) * std::sin(kTwoPi * p.frequency * t);
        samples[i] = static_cast<float>(s);
    }
    return samples;
}

}  // namespace

platform::AudioClipPtr InterfaceSounds::Swipe() {
    // Noise through a band-pass whose centre rises from 500 Hz to 3 kHz, under
    // a hump-shaped envelope: a whoosh that moves. A fixed-seed generator
    // keeps the clip the same on every run.
    constexpr double kSeconds = 0.22;
    std::vector<float> samples(FramesOf(kSeconds));
    std::uint32_t seed = 0x2545F491u;
    double low = 0.0, band = 0.0;  // state of a state-variable filter
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double phase = static_cast<double>(i) / static_cast<double>(samples.size());
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
        const double centre = 500.0 * std::pow(6.0, phase);
        const double f = 2.0 * std::sin(std::numbers::pi * centre / kRate);
        constexpr double kDamping = 0.35;
        const double high = noise - low - kDamping * band;
        band += f * high;
        low += f * band;
        const double envelope = std::pow(std::sin(std::numbers::pi * phase), 2.0);
        samples[i] = static_cast<float>(envelope * band);
    }
    Normalize(samples, 0.6f);
    Edges(samples, 0.002, 0.005);
    return platform::AudioClip::FromPcm("SoundOnSwipe", 1, std::move(samples));
}

platform::AudioClipPtr InterfaceSounds::Hover() {
    // A high, quiet tick that dies within a few milliseconds.
    std::vector<float> samples = Struck(0.04, {{2400.0, 1.0, 0.006}, {4100.0, 0.35, 0.003}});
    Normalize(samples, 0.35f);
    Edges(samples, 0.001, 0.004);
    return platform::AudioClip::FromPcm("SoundOnHover", 1, std::move(samples));
}

platform::AudioClipPtr InterfaceSounds::Interact() {
    // A fuller click: a low body under a bright attack.
    std::vector<float> samples =
        Struck(0.09, {{900.0, 1.0, 0.018}, {1800.0, 0.5, 0.01}, {3600.0, 0.3, 0.004}});
    Normalize(samples, 0.7f);
    Edges(samples, 0.001, 0.008);
    return platform::AudioClip::FromPcm("SoundOnInteract", 1, std::move(samples));
}

}  // namespace app
