#pragma once
// The player of video renders: owns the video player and the audio source on
// its object, the spheres the video is projected onto and the play/pause
// button. It prepares a clip, shows the sphere that fits the clip's frame
// layout, starts playback once the clip is prepared, and at the end of the
// clip loops, stops at the first frame, or asks the catalogue to jump to
// another render.
//
// Two projections: MAT, one sphere whose material is chosen by the layout
// and receives the player's picture; RT, the player renders into the
// texture `rt`, shown on separate spheres per layout and eye.
#include <cstdint>
#include <string>

#include "content/FPRV2.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Image.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "platform/AudioSource.h"
#include "platform/VideoClip.h"
#include "platform/VideoPlayer.h"
#include "viewer/FrameSteps.h"

namespace viewer {

class Video3dManager : public engine::Component, public VideoRenderPlayer {
public:
    enum class ProjectionMode : std::int32_t { MAT = 0, RT = 1 };
    enum class VideoFormat : std::int32_t { vt_mono360 = 0, vt_3dv = 1, vt_180x180_3dh = 2 };

    static constexpr double kPreparePollSeconds = 0.5;

    std::string TypeName() const override { return "Video3dManager"; }

    // ---- set on the scene object ----
    ProjectionMode projMode = ProjectionMode::MAT;
    // MAT
    engine::Handle<engine::SceneObject> sphereLR;
    engine::Handle<engine::MeshRenderer> sphereMeshLR;
    engine::MaterialPtr mat_LR_mono360;
    engine::MaterialPtr mat_LR_3dv;
    engine::MaterialPtr mat_LR_1803dh;
    // RT
    engine::Handle<engine::SceneObject> sphereMono;
    engine::Handle<engine::SceneObject> sphereL;
    engine::Handle<engine::SceneObject> sphereR;
    engine::Handle<engine::SceneObject> hSphereL;
    engine::Handle<engine::SceneObject> hSphereR;
    engine::MaterialPtr mat_mono360;
    engine::MaterialPtr mat_L_3dv;
    engine::MaterialPtr mat_R_3dv;
    engine::MaterialPtr mat_L_1803dh;
    engine::MaterialPtr mat_R_1803dh;
    engine::TexturePtr rt;
    // The play/pause button.
    engine::Handle<engine::Button> btnPlayPause;
    engine::Handle<engine::CanvasGroup> cgBtnPlayPause;
    engine::Handle<engine::Image> imgInnerIcon;
    engine::SpritePtr sprPlay;
    engine::SpritePtr sprPause;

    // ---- state ----
    VideoFormat videoFormat = VideoFormat::vt_3dv;
    content::FPRV2::PLAYBACK_MODE playbackMode = content::FPRV2::PLAYBACK_MODE::LOOP;
    engine::Handle<platform::VideoPlayer> vp;
    engine::Handle<platform::AudioSource> audSource;
    bool hasError = false;
    engine::RoutineHandle enumerator;

    // Cleans up, blackens, sets the clip (may be empty) and its looping,
    // routes its sound, starts preparing it and shows the matching sphere.
    void PrepVideo(platform::VideoClipPtr clip, VideoFormat vf, content::FPRV2::PLAYBACK_MODE pm);
    // (Re)starts the routine that plays once the clip is prepared.
    void PlayVideo() override;
    // Stops auto-play and the player, drops the clip, hides the spheres and the button.
    void CleanupVideo() override;
    // Pauses when playing, plays otherwise; the button's action.
    void TogglePlayback();
    bool IsPlaying() const;
    // Bumped by each PrepVideo: tells one clip's playback from the next.
    std::uint64_t clipGeneration() const { return clipGeneration_; }

    void OnErrorReceived(platform::VideoPlayer& player, const std::string& msg);
    void OnPlaybackEnd(platform::VideoPlayer& player);

    // VideoRenderPlayer: the bundle load runs as the caller's routine.
    engine::Routine InitLoadVideo(std::string filename, content::FPRV2::BUNDLE_TYPE bundleType,
                                  content::FPRV2::PLAYBACK_MODE playbackMode, float fadeTime, Callback del_sf,
                                  Completion flagComplete) override;
    void StartUnloadVAB() override;

    static const char* PlaybackModeName(content::FPRV2::PLAYBACK_MODE mode);

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    engine::Routine AutoPlayWhenPreped();
    void ResetMat2Black();
    void SetActiveSphereMesh();
    void DisableSphereMeshes();
    void ShowButton(bool shown);
    void SetIcon(const engine::SpritePtr& sprite);
    void SetTint(const engine::Color& tint);

    std::uint64_t clipGeneration_ = 0;
};

}  // namespace viewer
