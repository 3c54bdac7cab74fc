#pragma once
// What the sound arbiter (AudioMaster) needs of the two partners that come
// with the points of interest: the audio-spot evaluator and the video-spot
// panel. Each is found by type in the scene and may be missing; a missing
// one counts as silent (no audio spot plays, the panel is closed).

namespace viewer {

// VR_AudspotEvaluator.
class AudspotSound {
public:
    virtual ~AudspotSound() = default;
    // From an audio spot's start until none of its sources plays; cleared by
    // Pause, set by UnPause.
    virtual bool IsAudspotPlaying() const = 0;
    // Pauses the source of the last started audio spot.
    virtual void Pause() = 0;
    // Resumes that same source.
    virtual void UnPause() = 0;
};

// VR_Gui_VideoAnnotation.
class VideoSpotPanelState {
public:
    virtual ~VideoSpotPanelState() = default;
    // From the panel's opening until its closing.
    virtual bool IsOpen() const = 0;
};

}  // namespace viewer
