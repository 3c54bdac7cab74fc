#pragma once
// A sound as PCM: interleaved 32-bit float at the mixer's rate, one or two
// channels. Made ready at once from samples, or loading (AudioClipLoader),
// in which case it turns ready or failed on the main loop and says so
// through `ready` or `failed`. Its state and samples are only ever touched
// on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"

namespace platform {

class AudioClipLoader;

class AudioClip {
public:
    enum class LoadState { Loading, Ready, Failed };

    // Ready at once. `channels` is 1 or 2; samples are interleaved at the mixer's rate.
    static std::shared_ptr<AudioClip> FromPcm(std::string name, int channels, std::vector<float> samples);

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    LoadState loadState() const { return state_; }
    bool isReady() const { return state_ == LoadState::Ready; }
    // Why loading failed; empty otherwise.
    const std::string& error() const { return error_; }

    int channels() const { return channels_; }
    std::int64_t frameCount() const;
    // Seconds; 0 until ready.
    double length() const;
    const std::vector<float>& samples() const { return samples_; }

    engine::Event<AudioClip&> ready;
    engine::Event<AudioClip&, const std::string&> failed;

private:
    friend class AudioClipLoader;
    explicit AudioClip(std::string name) : name_(std::move(name)) {}
    void Finish(int channels, std::vector<float> samples);
    void Fail(std::string error);

    std::string name_;
    LoadState state_ = LoadState::Loading;
    std::string error_;
    int channels_ = 1;
    std::vector<float> samples_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace platform
