#include "viewer/AudioFade.h"

#include <algorithm>
#include <vector>

#include "engine/Time.h"

namespace viewer {

namespace {

// The sources with a fade running; main thread only.
std::vector<engine::Handle<platform::AudioSource>>& Fading() {
    static std::vector<engine::Handle<platform::AudioSource>> fading;
    return fading;
}

// Holds a source's place in the list for as long as its fade's frame lives,
// also when the routine is stopped from outside.
class FadingMark {
public:
    explicit FadingMark(platform::AudioSource& source) : source_(&source) { Fading().push_back(source_); }
    ~FadingMark() {
        auto& fading = Fading();
        std::erase_if(fading, [this](const auto& h) { return h.expired() || h == source_; });
    }
    FadingMark(const FadingMark&) = delete;
    FadingMark& operator=(const FadingMark&) = delete;

private:
    engine::Handle<platform::AudioSource> source_;
};

}  // namespace

bool AudioFade::IsFading(const platform::AudioSource& audioSource) {
    auto& fading = Fading();
    std::erase_if(fading, [](const auto& h) { return h.expired(); });
    return std::any_of(fading.begin(), fading.end(), [&](const auto& h) { return h.get() == &audioSource; });
}

engine::Routine AudioFade::FadeOut(engine::Handle<platform::AudioSource> audioSource, float FadeTime) {
    platform::AudioSource* source = audioSource.get();
    if (!source || IsFading(*source)) co_return;
    const FadingMark mark(*source);
    const float startVolume = source->volume();
    if (!(FadeTime > 0.0f)) {
        source->Stop();
        source->SetVolume(startVolume);
        co_return;
    }
    while (source->volume() > 0.0f) {
        source->SetVolume(source->volume() - startVolume * engine::Time::deltaTime() / FadeTime);
        co_await engine::NextFrame{};
        source = audioSource.get();
        if (!source) co_return;
    }
    source->Stop();
    source->SetVolume(startVolume);
}

}  // namespace viewer
