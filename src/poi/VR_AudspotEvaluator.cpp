/*
 * Plays audio spots through a small pool of sources and keeps the markers' looks in step with the
 * sound. A click runs ToggleAudspot, which flips the looks, tells the collaborators and calls
 * LoadAudspot; that fades what plays, moves lastPlayIdx on and starts PlayAudioClip, which waits
 * for the clip before it plays. Remote commands enter through CollabPlayback and join the same
 * path without being sent back. Update sees the sound end and returns the markers to their stopped
 * look.
 */
#include "poi/VR_AudspotEvaluator.h"

#include "analytics/SegmentIOMaster.h"
#include "collab/VRCollabNetworkManager.h"
#include "content/CacheFileNames.h"
#include "content/FPRV2.h"
#include "content/VRE.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/AudioClipLoader.h"
#include "platform/AudioSource.h"
#include "platform/Services.h"
#include "poi/PoiMath.h"
#include "poi/VR_AudspotIndicator.h"
#include "viewer/AudioFade.h"
#include "viewer/VREMaster.h"

namespace poi {

void VR_AudspotEvaluator::SwitchAudspotFPR(const std::string& id) {
    engine::Debug::Log("SwitchNavPoints: " + id);
    SwitchFPR(id);
}

std::size_t VR_AudspotEvaluator::RecordCount(const content::FPRV2& fpr) const {
    return content::CountOf(fpr.fprAudspots);
}

// Needs a set fprAudspots and an index below its size, as the list is dereferenced directly.
engine::Vector3 VR_AudspotEvaluator::RecordPoint(const content::FPRV2& fpr, std::size_t i) const {
    const auto& r = (*fpr.fprAudspots)[i];
    return SpotPosition(r.x, r.y, r.z, reScale);
}

void VR_AudspotEvaluator::SetupMarker(engine::SceneObject& marker, const content::FPRV2& fpr, std::size_t i) {
    const content::FPRv2_AudioHotspot copy = (*fpr.fprAudspots)[i];
    if (auto* indicator = marker.GetComponent<VR_AudspotIndicator>()) {
        // Set before Setup so that the marker reads its progress from this evaluator and its Start
        // has no need to search for one.
        indicator->asE = this;
        indicator->Setup(copy, *this);
    }
}

void VR_AudspotEvaluator::BeforeCycle() {
    viewer::VREMaster* vm = vreMaster.get();
    if (vm && vm->IsLoading() && !vm->HasLoaded()) StopAllSources();
}

// Acts once when sound that was marked as playing has ended: every marker still in its play look
// is flipped back. Without the isAudspotPlaying test a paused source would count as finished,
// which is why Pause clears that flag.
void VR_AudspotEvaluator::Update() {
    if (!isAudspotPlaying || isAnyPlaying()) return;
    for (std::size_t i = 0; i < pool.size(); ++i) {
        auto* indicator = pool[i] ? pool[i]->GetComponent<VR_AudspotIndicator>() : nullptr;
        if (indicator && indicator->IsPlayingLook()) indicator->animCallback->ASOnClick();
    }
    isAudspotPlaying = false;
    curASId.clear();
}

// Hiding also fades the sound, except when onResume is set. Markers with an empty id or asset id
// are passed over, because Teardown clears both and an unused pooled marker must not be made
// visible.
void VR_AudspotEvaluator::SoftToggle(bool show, bool onResume) {
    if (!show && !onResume) StopAllSources();
    for (auto& handle : pool) {
        auto* indicator = handle ? handle->GetComponent<VR_AudspotIndicator>() : nullptr;
        if (!indicator) continue;
        if (!indicator->my_fpr_as.id.value_or("").empty() && !indicator->my_fpr_as.assetId.value_or("").empty()) {
            indicator->SoftToggleVisibility(show);
        }
    }
}

void VR_AudspotEvaluator::Track(const std::string& name, const std::string& category, const std::string& label) {
    analytics::Segmentio::Model::Properties properties;
    properties.Put("category", category).Put("label", label).Put("value", 0);
    analytics::SegmentIOMaster::getInstance().track(name, properties, true);
}

// Walks the whole pool, since a selection can change two markers. If A plays and B is selected, A
// is flipped to stopped, B to playing, then PLAY is sent and B is loaded. If A is selected again,
// A is flipped, the sources fade, STOP is sent and the method returns before loading. With
// isOiginCollab set nothing is sent, so a remote command does not echo.
void VR_AudspotEvaluator::ToggleAudspot(content::FPRv2_AudioHotspot record, bool isOiginCollab) {
    const std::string id = record.id.value_or("");
    for (std::size_t i = 0; i < pool.size(); ++i) {
        auto* indicator = pool[i] ? pool[i]->GetComponent<VR_AudspotIndicator>() : nullptr;
        if (!indicator) continue;
        const std::string markerId = indicator->my_fpr_as.id.value_or("");
        if (indicator->IsPlayingLook()) {
            indicator->animCallback->ASOnClick();
            if (markerId == id) {
                Track(markerId, "Audspot Stop", indicator->my_fpr_as.assetId.value_or(""));
                StopAllSources();
                if (!isOiginCollab) {
                    collab::VRCollabNetworkManager::instance().SendAudspotPlayMessage(
                        id, collab::VRCollabNetworkManager::PlaybackMode::STOP);
                }
                return;
            }
        } else if (markerId == id) {
            Track(markerId, "Audspot Play", indicator->my_fpr_as.assetId.value_or(""));
            indicator->animCallback->ASOnClick();
        }
    }
    if (!isOiginCollab) {
        collab::VRCollabNetworkManager::instance().SendAudspotPlayMessage(id, collab::VRCollabNetworkManager::PlaybackMode::PLAY);
    }
    LoadAudspot(record);
}

// The index must lie within asPool. The fade list grows to the pool's size here, so it stays empty
// until the first fade.
void VR_AudspotEvaluator::FadeOut(std::size_t index) {
    if (fades_.size() < asPool.size()) fades_.resize(asPool.size());
    platform::AudioSource* source = asPool[index].get();
    if (!source) return;
    SourceFade& fade = fades_[index];
    // Returning here also protects the saved volume: a second call in mid-fade would store the
    // lowered level as the one to restore.
    if (IsRunning(fade.routine)) return;  // one fade per source
    fade.volume = source->volume();
    fade.routine = StartCoroutine(viewer::AudioFade::FadeOut(asPool[index], kFadeSeconds));
}

// Does nothing for a source that never faded or whose fade has ended. The routine is stopped
// before the volume is set, otherwise it could lower the volume again.
void VR_AudspotEvaluator::CancelFade(std::size_t index) {
    if (index >= fades_.size()) return;
    SourceFade& fade = fades_[index];
    if (!IsRunning(fade.routine)) return;
    StopCoroutine(fade.routine);
    if (auto* source = asPool[index].get()) source->SetVolume(fade.volume);
}

// Starts the new clip beside the one that is fading. With three sources and number 2 playing,
// lastPlayIdx becomes 2 and then (2 + 1) % 3 = 0. With a single source the same one is chosen
// again, and PlayAudioClip cancels its fade.
void VR_AudspotEvaluator::LoadAudspot(const content::FPRv2_AudioHotspot& record) {
    if (asPool.empty()) return;
    for (std::size_t i = 0; i < asPool.size(); ++i) {
        if (asPool[i] && asPool[i]->isPlaying()) {
            FadeOut(i);
            lastPlayIdx = static_cast<int>(i);
        }
    }
    lastPlayIdx = (lastPlayIdx + 1) % static_cast<int>(asPool.size());
    StartCoroutine(PlayAudioClip(record));
}

// The record is taken by value because the coroutine outlives the caller's argument while it waits
// for the clip.
engine::Routine VR_AudspotEvaluator::PlayAudioClip(content::FPRv2_AudioHotspot record) {
    const std::string assetId = record.assetId.value_or("");
    engine::Debug::Log("Playing " + assetId + ".ahs");
    std::string name = assetId;
    // The asset's name from GetASSlugWithVer replaces the plain id when the current VRE lists that
    // asset; otherwise the id itself is the file stem.
    if (viewer::VREMaster* vm = vreMaster.get()) {
        if (auto vre = vm->CurrentVRE(); vre && vre->audioAssets) {
            for (std::size_t i = 0; i < vre->audioAssets->size(); ++i) {
                if ((*vre->audioAssets)[i].slug.value_or("") == assetId) {
                    name = vre->GetASSlugWithVer(i);
                    break;
                }
            }
        }
    }
    const std::string file = name + ".ahs";
    // The bare name is tested as well as the file name, because the suffix hides bad stems: an
    // empty name becomes ".ahs" and "." becomes "..ahs".
    if (name.empty() || name == "." || name == ".." || !content::CacheFileNames::IsSafe(file)) {
        engine::Debug::LogWarning("VR_AudspotEvaluator: not a plain file name: " + file);
        co_return;
    }
    const std::string path = platform::Services::Current().persistentDataPath + "/" + file;
    platform::AudioClipPtr clip;
    if (loadClip) {
        clip = loadClip(path);
    } else if (platform::AudioClipLoader* loader = platform::Services::Current().audioClips) {
        clip = loader->Load(path);
    }
    if (!clip) co_return;
    while (clip->loadState() == platform::AudioClip::LoadState::Loading) co_await engine::NextFrame{};
    if (!clip->isReady()) co_return;
    // Frames may have passed during the wait, so the pool and lastPlayIdx are read afresh.
    if (asPool.empty()) co_return;
    const std::size_t index = static_cast<std::size_t>(lastPlayIdx) % asPool.size();
    platform::AudioSource* source = asPool[index].get();
    if (!source) co_return;
    CancelFade(index);
    source->Stop();
    source->SetLoop(false);
    source->SetClip(std::move(clip));
    source->Play();
    isAudspotPlaying = true;
    curASId = record.id.value_or("");
}

// Starts fades and leaves isAudspotPlaying alone; Update clears it once no source reports playing.
void VR_AudspotEvaluator::StopAllSources() {
    for (std::size_t i = 0; i < asPool.size(); ++i) {
        if (asPool[i] && asPool[i]->isPlaying()) FadeOut(i);
    }
}

bool VR_AudspotEvaluator::isAnyPlaying() const {
    for (const auto& s : asPool) {
        if (s && s->isPlaying()) return true;
    }
    return false;
}

// Reports on the source at lastPlayIdx, as the time left: a 90 second clip at 30 seconds passes 60
// to FormatRemaining. Without a source or clip the text is empty.
std::string VR_AudspotEvaluator::GetAudspotPlaybackProgress() const {
    if (asPool.empty()) return {};
    const platform::AudioSource* source = asPool[static_cast<std::size_t>(lastPlayIdx) % asPool.size()].get();
    if (!source || !source->clip()) return {};
    return FormatRemaining(source->clip()->length() - source->time());
}

// Looks the id up in the current cubemap. PLAY is skipped when that spot already plays, because
// ToggleAudspot would stop it. STOP for a known spot counts only if it is the one playing, while
// STOP for an unknown id fades everything. PAUSE has no effect here.
void VR_AudspotEvaluator::CollabPlayback(const std::string& id, PlaybackMode mode) {
    viewer::VREMaster* vm = vreMaster.get();
    if (!vm) return;
    auto vre = vm->CurrentVRE();
    auto cur = vre ? vre->GetCurFPR() : nullptr;
    auto fpr = vm->FindCubemap(vm->CurVRESlug(), cur ? cur->slug : std::string());
    std::optional<content::FPRv2_AudioHotspot> record;
    if (fpr && fpr->fprAudspots) {
        for (const auto& r : *fpr->fprAudspots) {
            if (r.id.value_or("") == id) {
                record = r;
                break;
            }
        }
    }
    const bool playingThis = isAnyPlaying() && curASId == id;
    if (!record) {
        if (mode == PlaybackMode::PLAY) {
            analytics::Segmentio::Model::Properties properties;
            properties.Put("category", "DEBUG_EXCEPTION").Put("label", "EXCEPTION").Put("value", 0);
            analytics::SegmentIOMaster::getInstance().track("OnCollabPlayError " + id, properties, true);
        } else if (mode == PlaybackMode::STOP) {
            StopAllSources();
        }
        return;
    }
    if (mode == PlaybackMode::PLAY && !playingThis) ToggleAudspot(*record, true);
    if (mode == PlaybackMode::STOP && playingThis) StopAllSources();
}

void VR_AudspotEvaluator::Pause() {
    if (asPool.empty()) return;
    if (auto* source = asPool[static_cast<std::size_t>(lastPlayIdx) % asPool.size()].get()) source->Pause();
    isAudspotPlaying = false;
}

// Setting the flag again lets Update watch for the end of the clip; if nothing resumes, Update
// clears it.
void VR_AudspotEvaluator::UnPause() {
    if (asPool.empty()) return;
    if (auto* source = asPool[static_cast<std::size_t>(lastPlayIdx) % asPool.size()].get()) source->UnPause();
    isAudspotPlaying = true;
}

}  // namespace poi
