/*
 * Starts and stops the ambient clip of the current render. CustomUpdate watches the catalogue's
 * loaded flag and calls Evaluate or StopAudio when it changes; Evaluate starts PlayAudioClip, a
 * routine that waits for the file and then hands the clip to the source. shouldBePlaying is set
 * when a clip is requested, isAudioPlaying once it has been started.
 */
#include "viewer/AmbientAudioMaster.h"

#include <utility>

#include "content/CacheFileNames.h"
#include "content/VRE.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/AudioClipLoader.h"
#include "platform/Services.h"
#include "standalone/StandaloneViewMaster.h"
#include "viewer/VREMaster.h"

namespace viewer {

void AmbientAudioMaster::Start() {
    if (!audioSource) audioSource = GetComponent<platform::AudioSource>();
    if (!vreMaster) vreMaster = GetComponent<VREMaster>();
    if (!clipLoader) clipLoader = platform::Services::Current().audioClips;
    stdlViewMaster = engine().FindObjectOfType<standalone::StandaloneViewMaster>();
}

void AmbientAudioMaster::CustomUpdate() {
    const VREMaster* catalogue = vreMaster.get();
    if (!catalogue) return;
    if (catalogue->IsLoading() && !catalogue->HasLoaded()) StopAudio();
    const bool loaded = catalogue->HasLoaded();
    // shouldEvaluate holds the loaded value last acted on, so the two differ only while a change
    // is still to be handled.
    if (shouldEvaluate == loaded) return;
    // The standalone viewer takes the change once it views.
    if (const auto* viewer = stdlViewMaster.get();
        viewer && viewer->ViewState() != standalone::StandaloneViewMaster::StdlViewState::VRE_VIEWING) {
        // Leaves without storing the new value, so the change stays pending and is tried again on
        // the next call.
        return;
    }
    if (loaded) {
        if (!catalogue->IsLobby()) {
            Evaluate();
        } else {
            StopAudio();
        }
    }
    // The fall to false is stored too; without it the next load would not count as a change.
    shouldEvaluate = loaded;
}

void AmbientAudioMaster::Evaluate() {
    StopAudio();
    VREMaster* catalogue = vreMaster.get();
    if (!catalogue) return;
    auto vre = catalogue->CurrentVRE();
    auto fpr = vre ? vre->GetCurFPR() : nullptr;
    if (!fpr || fpr->ambient_audio.empty()) return;
    shouldBePlaying = true;
    clipRoutine_ = StartCoroutine(PlayAudioClip(fpr->ambient_audio, fpr->ambient_audio_mode));
}

void AmbientAudioMaster::CancelLoad() {
    if (!IsRunning(clipRoutine_)) return;
    // Ending the routine drops its clip, which stops the decoding.
    StopCoroutine(clipRoutine_);
    clipRoutine_ = {};
    shouldBePlaying = false;
}

void AmbientAudioMaster::StopAudio() {
    CancelLoad();
    // Both flags are set only after the routine has reached Play; a clip cancelled while loading
    // has never touched the source.
    if (!(shouldBePlaying && isAudioPlaying)) return;
    engine::Debug::Log("AmbientAudioMaster: Stopping audio");
    shouldBePlaying = false;
    if (auto* source = audioSource.get()) source->Stop();
    isAudioPlaying = false;
}

// The strings are taken by value because the routine lives on across frames, when the render they
// came from may be gone.
engine::Routine AmbientAudioMaster::PlayAudioClip(std::string ambAudSlug, std::string mode) {
    engine::Debug::Log("Playing " + ambAudSlug + kFileSuffix);
    std::string stem = ambAudSlug;
    if (const VREMaster* catalogue = vreMaster.get()) {
        if (auto vre = catalogue->CurrentVRE(); vre && vre->audioAssets) {
            for (std::size_t i = 0; i < vre->audioAssets->size(); ++i) {
                if ((*vre->audioAssets)[i].slug == ambAudSlug) {
                    // The first asset with this slug supplies the versioned file name; without a
                    // match the plain slug is used.
                    stem = vre->GetASSlugWithVer(i);
                    break;
                }
            }
        }
    }
    const std::string file = stem + kFileSuffix;
    // The name comes from the render's data and is joined to a folder path, so only a plain file
    // name may pass.
    if (!content::CacheFileNames::IsSafe(file)) {
        engine::Debug::LogWarning("AmbientAudioMaster: not a plain file name: " + file);
        co_return;
    }
    if (!clipLoader) co_return;
    platform::AudioClipPtr clip = clipLoader->Load(platform::Services::Current().persistentDataPath + "/" + file);
    while (clip->loadState() == platform::AudioClip::LoadState::Loading) co_await engine::NextFrame{};
    // A missing or unreadable file plays nothing, silently.
    if (!clip->isReady()) co_return;
    // Fetched after the wait, as the source may have been destroyed while the clip was loading.
    platform::AudioSource* source = audioSource.get();
    if (!source) co_return;
    source->SetClip(std::move(clip));  // the previous clip goes with it
    // Only "once" plays a single pass; an empty or unknown mode loops.
    source->SetLoop(mode != "once");
    source->Play();
    isAudioPlaying = true;
}

}  // namespace viewer
