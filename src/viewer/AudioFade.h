#pragma once
// A timed fade-out of an audio source: the volume falls to 0 over the fade
// time, then the source stops and gets its old volume back, so the next play
// starts as loud as before. One fade per source at a time: a request for a
// source that is already fading is ignored, so fades started every frame
// never restore a lowered volume.
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "platform/AudioSource.h"

namespace viewer {

class AudioFade {
public:
    // The caller starts the routine on one of its components.
    static engine::Routine FadeOut(engine::Handle<platform::AudioSource> audioSource, float FadeTime);
    // A fade of this source is running.
    static bool IsFading(const platform::AudioSource& audioSource);
};

}  // namespace viewer
