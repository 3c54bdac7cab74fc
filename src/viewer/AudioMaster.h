#pragma once
// The scene's sound arbiter and the source of the interface sounds. Every
// frame it applies the pause rules between the four things that can sound at
// once: an audio spot silences the ambient audio while it plays; the
// video-spot panel silences the ambient audio, the audio spot and the
// panoramic video while it is open, and on closing brings back the audio spot
// (else the ambient audio) and the panoramic video it paused. A partner
// missing from the scene counts as silent.
//
// The panoramic video is resumed only when it is still the clip that was
// paused and it is not playing: a render that started its own video while
// the panel was open is never paused by the resume.
#include <cstdint>
#include <string>

#include "device/Neighbours.h"
#include "engine/Handle.h"
#include "platform/AudioSource.h"
#include "viewer/AudioPartners.h"
#include "viewer/Link.h"

namespace viewer {

class AmbientAudioMaster;
class Video3dManager;

class AudioMaster : public device::IAudioMaster {
public:
    std::string TypeName() const override { return "AudioMaster"; }

    // ---- set on the scene object, each with its clip ----
    engine::Handle<platform::AudioSource> soundOnSwipe;
    engine::Handle<platform::AudioSource> soundOnHover;
    engine::Handle<platform::AudioSource> soundOnInteract;
    float minDelayNextOnHoverPlay = 0.1f;

    // ---- state ----
    double hoverNextPlayTime = 0.0;
    Link<AudspotSound> audspotEval;
    engine::Handle<AmbientAudioMaster> ambAud;
    Link<VideoSpotPanelState> videoAnnot;
    engine::Handle<Video3dManager> video3dMan;
    bool isVideoPanelOpen = false;
    bool isPausedAudspot = false;
    bool isPausedAmbAud = false;
    bool isPausedVideo3d = false;

    // The registered master; logs "No AudioMaster instance" and answers none when there is none.
    static AudioMaster* getInstance();

    void PlayOnSwipeSound() override;
    void PlayOnHoverSound();
    void PlayOnInteractSound();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool AudspotPlaying() const;
    void PauseAmbient();
    void UnPauseAmbient();

    static engine::Handle<AudioMaster>& Registered();

    std::uint64_t pausedVideoClip_ = 0;
};

}  // namespace viewer
