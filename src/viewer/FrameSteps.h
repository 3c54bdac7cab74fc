#pragma once
// Interfaces of the media components the catalogue drives that come with
// their own issue (the ambient audio, the player of video renders). Each is
// found by type in the scene and may be missing; a scene without a video
// player cannot show video renders, and their loads end as failed.
#include <string>

#include "content/FPRV2.h"
#include "engine/Routine.h"

namespace viewer {

// The ambient audio's per-frame step, called by the catalogue after the
// markups.
class AmbientAudioStep {
public:
    virtual ~AmbientAudioStep() = default;
    virtual void CustomUpdate() = 0;
};

// The player of video renders and the loader of their bundles.
class VideoRenderPlayer {
public:
    using Callback = std::function<void()>;
    using Completion = std::function<void(bool)>;

    virtual ~VideoRenderPlayer() = default;
    // Loads the bundle file of the data folder and prepares its clip; then
    // del_sf and flagComplete, as the face loads do.
    virtual engine::Routine InitLoadVideo(std::string filename, content::FPRV2::BUNDLE_TYPE bundleType,
                                          content::FPRV2::PLAYBACK_MODE playbackMode, float fadeTime,
                                          Callback del_sf, Completion flagComplete) = 0;
    virtual void PlayVideo() = 0;
    virtual void CleanupVideo() = 0;
    // Starts releasing the loaded bundle.
    virtual void StartUnloadVAB() = 0;
};

}  // namespace viewer
