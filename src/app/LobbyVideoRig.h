#pragma once
// The player of video renders in the lobby, projecting in MAT: the object
// "Video3dManager" with the video player, the audio source of the clip's
// sound and the manager; the video sphere "sphereLR" at the centre eye, kept
// unturned like the sky meshes, on the "UI" layer that both eye cameras see
// while a video plays; the three sphere materials (mono 360, stacked stereo,
// side-by-side 180); and the play/pause button on the world-space canvas
// "Canvas_VideoControls", low ahead of the rig's facing.
#include "device/PhoneViewerRig.h"
#include "engine/Engine.h"
#include "viewer/Video3dManager.h"

namespace app {

struct LobbyVideoRig {
    // The sphere's share of the eye cameras' far clip: inside it, and far
    // beyond the UI camera's, so only the eye cameras draw the video (under
    // their screen fades).
    static constexpr float kSphereFarFraction = 0.9f;
    static constexpr int kSphereLongitudeSegments = 64;
    static constexpr int kSphereLatitudeSegments = 32;
    // The button, relative to the rig's eye height and facing: below the
    // band where the look-down menu opens, so the two never overlap.
    static constexpr float kButtonAhead = 1.5f;
    static constexpr float kButtonBelow = 1.3f;
    static constexpr float kButtonSize = 0.3f;
    static constexpr float kIconSize = 0.16f;

    // `farClip`: the eye cameras' far clipping distance.
    static viewer::Video3dManager& Build(engine::Engine& engine, const device::PhoneViewerRig& rig, float farClip);
};

}  // namespace app
