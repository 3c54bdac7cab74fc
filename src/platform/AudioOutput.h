#pragma once
// Where the mixer's sound goes: interleaved stereo float at the mixer's rate.
// The SDL2 device is one (AudioSdlOutput); without a device the sound goes
// nowhere (NullAudioOutput), or is kept for a test to read
// (AudioCaptureOutput).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void Write(const float* stereo, std::size_t frames) = 0;
};

class NullAudioOutput final : public AudioOutput {
public:
    void Write(const float*, std::size_t) override {}
};

// Keeps every sample written, for tests.
class AudioCaptureOutput final : public AudioOutput {
public:
    void Write(const float* stereo, std::size_t frames) override {
        samples_.insert(samples_.end(), stereo, stereo + frames * 2);
    }
    const std::vector<float>& samples() const { return samples_; }
    std::size_t frames() const { return samples_.size() / 2; }
    void Clear() { samples_.clear(); }

private:
    std::vector<float> samples_;
};

}  // namespace platform
