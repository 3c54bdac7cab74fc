#pragma once
// The interface sounds of the sound arbiter, synthesized in code as mono
// clips at the mixer's rate: a rising whoosh for a swipe (the carousel
// turning, the return to the lobby), a short soft tick for hover and a click
// for interact. Each fades in and out within a few milliseconds so it never
// clicks at its edges; the volumes keep them below the content's sound.
#include "platform/AudioClip.h"

namespace app {

class InterfaceSounds {
public:
    static constexpr float kSwipeVolume = 0.35f;
    static constexpr float kHoverVolume = 0.3f;
    static constexpr float kInteractVolume = 0.5f;

    static platform::AudioClipPtr Swipe();
    static platform::AudioClipPtr Hover();
    static platform::AudioClipPtr Interact();
};

}  // namespace app
