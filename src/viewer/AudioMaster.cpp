/*
 * Update compares the panel's state with the one seen last, which gives four cases: just opened,
 * still open, just closed, still closed. Opening pauses what sounds and records each pause in a
 * flag; closing undoes only the recorded pauses. While the panel stays closed, the audio spot
 * alone decides about the ambient audio. The partners are looked up once in Awake. The interface
 * sounds at the end are independent of all this.
 */
#include "viewer/AudioMaster.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "viewer/AmbientAudioMaster.h"
#include "viewer/Video3dManager.h"

namespace viewer {

engine::Handle<AudioMaster>& AudioMaster::Registered() {
    static engine::Handle<AudioMaster> instance;
    return instance;
}

AudioMaster* AudioMaster::getInstance() {
    AudioMaster* master = Registered().get();
    if (!master) engine::Debug::LogError("No AudioMaster instance");
    return master;
}

void AudioMaster::Awake() {
    // The first master to wake stays registered; a later one doesn't replace it while it lives.
    if (!Registered()) Registered() = this;
    audspotEval = Link<AudspotSound>::Find(engine());
    ambAud = engine().FindObjectOfType<AmbientAudioMaster>();
    videoAnnot = Link<VideoSpotPanelState>::Find(engine());
    video3dMan = engine().FindObjectOfType<Video3dManager>();
}

void AudioMaster::OnDestroy() {
    // Only the registered master clears the entry, so destroying a second one leaves the first in
    // place.
    if (Registered().get() == this) Registered().reset();
}

bool AudioMaster::AudspotPlaying() const {
    const AudspotSound* spot = audspotEval.get();
    return spot && spot->IsAudspotPlaying();
}

// Acts on the source directly and leaves isAudioPlaying set, so Update still sees paused ambient
// audio as started.
void AudioMaster::PauseAmbient() {
    const AmbientAudioMaster* ambient = ambAud.get();
    if (!ambient) return;
    if (auto* source = ambient->audioSource.get()) source->Pause();
}

void AudioMaster::UnPauseAmbient() {
    const AmbientAudioMaster* ambient = ambAud.get();
    if (!ambient) return;
    if (auto* source = ambient->audioSource.get()) source->UnPause();
}

void AudioMaster::Update() {
    const VideoSpotPanelState* panel = videoAnnot.get();
    const bool panelOpen = panel && panel->IsOpen();
    AmbientAudioMaster* ambient = ambAud.get();
    const bool ambientStarted = ambient && ambient->isAudioPlaying;
    Video3dManager* video = video3dMan.get();

    // Runs once per opening, since isVideoPanelOpen is set at its end. Ambient audio that a spot
    // had already paused is simply marked as paused again.
    if (panelOpen && !isVideoPanelOpen) {
        if (ambientStarted) {
            engine::Debug::Log("Pause AmbAud A");
            PauseAmbient();
            isPausedAmbAud = true;
        }
        if (AudspotSound* spot = audspotEval.get(); spot && spot->IsAudspotPlaying()) {
            engine::Debug::Log("Pause audspotEval A");
            spot->Pause();
            isPausedAudspot = true;
        }
        if (video && video->IsPlaying()) {
            engine::Debug::Log("Pause video3dMan A");
            // Playback has only a toggle here, hence the IsPlaying test before it.
            video->TogglePlayback();
            isPausedVideo3d = true;
            pausedVideoClip_ = video->clipGeneration();
        }
        isVideoPanelOpen = true;
    } else if (panelOpen) {
        // Open and seen open: nothing.
    } else if (isVideoPanelOpen) {
        // The audio spot goes first, and the ambient flag then stays set on purpose: the ambient
        // audio remains paused under the spot, and the last branch resumes it when the spot ends.
        if (isPausedAudspot) {
            engine::Debug::Log("UnPause audspotEval A");
            if (auto* spot = audspotEval.get()) spot->UnPause();
            isPausedAudspot = false;
        } else if (isPausedAmbAud) {
            engine::Debug::Log("UnPause ambAud A");
            UnPauseAmbient();
            isPausedAmbAud = false;
        }
        if (isPausedVideo3d) {
            engine::Debug::Log("UnPause video3dMan A");
            // Only the clip that was paused, and only when it stands: a newer
            // one that already plays would be paused by the toggle.
            if (video && video->clipGeneration() == pausedVideoClip_ && !video->IsPlaying()) video->TogglePlayback();
            // Cleared even if nothing was resumed, so a replaced clip is not tried again at a
            // later closing.
            isPausedVideo3d = false;
        }
        isVideoPanelOpen = false;
    } else {
        // Reached only with the panel closed in this frame and the one before, so a spot resumed
        // on closing is first looked at one Update later.
        const bool spotPlaying = AudspotPlaying();
        // The flag limits this to one pause per spot; the test below resumes once the spot is
        // silent or gone.
        if (spotPlaying && ambientStarted && !isPausedAmbAud) {
            engine::Debug::Log("Pause AmbAud B");
            PauseAmbient();
            isPausedAmbAud = true;
        }
        if (!spotPlaying && isPausedAmbAud) {
            engine::Debug::Log("UnPause AmbAud B");
            UnPauseAmbient();
            isPausedAmbAud = false;
        }
    }
}

void AudioMaster::PlayOnSwipeSound() {
    if (auto* source = soundOnSwipe.get()) source->Play();
}

void AudioMaster::PlayOnHoverSound() {
    // Real time: the spacing holds also while game time is scaled or stands.
    const double now = engine::Time::realtimeSinceStartup();
    // With a delay of 0.1, a hover at 2.00 blocks others up to about 2.10, so one at 2.05 makes no
    // sound and doesn't extend the wait.
    if (!(hoverNextPlayTime < now)) return;
    if (auto* source = soundOnHover.get()) source->Play();
    hoverNextPlayTime = now + minDelayNextOnHoverPlay;
}

void AudioMaster::PlayOnInteractSound() {
    if (auto* source = soundOnInteract.get()) source->Play();
}

}  // namespace viewer
