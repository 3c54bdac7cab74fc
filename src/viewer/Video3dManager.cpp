/*
 * Plays one video clip on sky spheres around the viewer. PrepVideo clears the old clip, sets the
 * new one and shows the meshes for its format; PlayVideo then starts a routine that polls until
 * the player is prepared and plays. PlayVideo has to follow PrepVideo, whose cleanup stops a
 * running poll. In MAT mode one sphere changes its material per format, otherwise separate spheres
 * share the render texture rt. Player errors and the end of a clip come back through the events
 * subscribed in Awake.
 */
#include "viewer/Video3dManager.h"

#include <algorithm>
#include <utility>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "ui/UiGroups.h"
#include "viewer/VREMaster.h"
#include "viewer/Vid3dUtils.h"

namespace viewer {

namespace {

constexpr engine::Color kBlackTint{0.0f, 0.0f, 0.0f, 0.5f};
constexpr engine::Color kPlayTint{0.5f, 0.5f, 0.5f, 0.5f};

void SetActive(const engine::Handle<engine::SceneObject>& object, bool active) {
    if (auto* o = object.get()) o->SetActive(active);
}

}  // namespace

const char* Video3dManager::PlaybackModeName(content::FPRV2::PLAYBACK_MODE mode) {
    switch (mode) {
        case content::FPRV2::PLAYBACK_MODE::LOOP: return "LOOP";
        case content::FPRV2::PLAYBACK_MODE::ONCE: return "ONCE";
        case content::FPRV2::PLAYBACK_MODE::JUMP: return "JUMP";
    }
    return "";
}

// Finds the player and audio source on the same object, connects the events and starts with the
// spheres and the button hidden.
void Video3dManager::Awake() {
    vp = GetComponent<platform::VideoPlayer>();
    audSource = GetComponent<platform::AudioSource>();
    if (auto* player = vp.get()) {
        player->errorReceived.Subscribe(lifetime(), [this](platform::VideoPlayer& p, const std::string& msg) {
            OnErrorReceived(p, msg);
        });
        player->endOfClip.Subscribe(lifetime(), [this](platform::VideoPlayer& p) { OnPlaybackEnd(p); });
        if (projMode == ProjectionMode::RT && rt) player->SetTargetTexture(rt);
    }
    DisableSphereMeshes();
    if (auto* button = btnPlayPause.get()) {
        // Cleared first so that one press toggles once; a second listener would undo the first.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(lifetime(), [this] { TogglePlayback(); });
    }
    ShowButton(false);
    SetIcon(sprPlay);
}

void Video3dManager::LateUpdate() {
    // In MAT the player makes its own picture texture (anew for each clip);
    // the sphere's material shows whichever is current.
    if (projMode != ProjectionMode::MAT) return;
    auto* player = vp.get();
    auto* renderer = sphereMeshLR.get();
    if (!player || !renderer || !player->texture()) return;
    engine::MaterialPtr material = renderer->sharedMaterial();
    // The comparison avoids setting the texture each frame; it is set only after the player has
    // changed to another one.
    if (material && material->GetTexture("_MainTex") != player->texture()) material->SetMainTexture(player->texture());
}

// Leaves the clip preparing, not playing. The cleanup has to come first: it takes out the old clip
// and hides the spheres of the format shown before, which may differ from the new one.
void Video3dManager::PrepVideo(platform::VideoClipPtr clip, VideoFormat vf, content::FPRV2::PLAYBACK_MODE pm) {
    engine::Debug::Log("Video3dManager: PrepVideo");
    CleanupVideo();
    ++clipGeneration_;
    playbackMode = pm;
    if (auto* player = vp.get()) {
        player->SetClip(std::move(clip));
        // Only LOOP is left to the player. ONCE and JUMP are handled in OnPlaybackEnd.
        player->SetLooping(pm == content::FPRV2::PLAYBACK_MODE::LOOP);
        player->SetTargetAudioSource(0, audSource.get());
        player->Prepare();
    }
    videoFormat = vf;
    SetActiveSphereMesh();
    // After the switch, so that in MAT the material now shown is the one
    // blackened: it may still hold an older clip's picture.
    ResetMat2Black();
}

void Video3dManager::PlayVideo() {
    // A poll still waiting for the previous call is stopped, so that two of them cannot both start
    // the player.
    if (enumerator) StopCoroutine(enumerator);
    enumerator = StartCoroutine(AutoPlayWhenPreped());
}

engine::Routine Video3dManager::AutoPlayWhenPreped() {
    // Polls without limit: CleanupVideo or the next PlayVideo ends it.
    for (;;) {
        platform::VideoPlayer* player = vp.get();
        if (!player) co_return;
        // Tested before the error flag, so a player that got ready after an error just plays.
        if (player->isPrepared()) break;
        // An error asks for another Prepare, at most once per poll; clearing the flag first lets a
        // further failure be noticed on the next round.
        if (hasError) {
            hasError = false;
            player->Prepare();
        }
        engine::Debug::Log("Video3dManager:AutoPlayWhenPreped: Prepping...");
        co_await engine::WaitForSeconds(kPreparePollSeconds);
    }
    // Takes back the black tint of ResetMat2Black, which would otherwise keep the picture dark in
    // MAT.
    if (projMode == ProjectionMode::MAT) SetTint(kPlayTint);
    engine::Debug::Log("Video3dManager:AutoPlayWhenPreped: Playing...");
    if (auto* player = vp.get()) player->Play();
    ShowButton(true);
    SetIcon(sprPause);
}

// Stops the poll before the player, as a poll left running could start it again. PrepVideo runs
// this before each new clip.
void Video3dManager::CleanupVideo() {
    engine::Debug::Log("Video3dManager: CleanupVideo");
    if (enumerator) StopCoroutine(enumerator);
    if (auto* player = vp.get()) {
        player->Stop();
        player->SetClip(nullptr);
    }
    DisableSphereMeshes();
    ShowButton(false);
    SetIcon(sprPlay);
}

void Video3dManager::TogglePlayback() {
    engine::Debug::Log("TogglePlayback PRESSED");
    auto* player = vp.get();
    if (!player) return;
    if (player->isPlaying()) {
        player->Pause();
        SetIcon(sprPlay);
    } else {
        player->Play();
        SetIcon(sprPause);
    }
}

bool Video3dManager::IsPlaying() const {
    const auto* player = vp.get();
    // Without a clip the answer is false, whatever the player reports.
    return player && player->clip() && player->isPlaying();
}

// Only notes the error; the retry is made by AutoPlayWhenPreped on its next poll.
void Video3dManager::OnErrorReceived(platform::VideoPlayer& /*player*/, const std::string& msg) {
    engine::Debug::Log("Video3dmanager:OnErrorReceived: " + msg);
    hasError = true;
}

// Decides what follows the last frame. ONCE goes back to frame 0 with the play icon, so the button
// starts the clip from the beginning; JUMP passes on to the VREMaster, if there is one in the
// scene.
void Video3dManager::OnPlaybackEnd(platform::VideoPlayer& player) {
    engine::Debug::Log(std::string("Video3dmanager:OnPlaybackEnd: ") + PlaybackModeName(playbackMode));
    switch (playbackMode) {
        case content::FPRV2::PLAYBACK_MODE::LOOP:
            break;  // the player starts over by itself
        case content::FPRV2::PLAYBACK_MODE::ONCE:
            SetIcon(sprPlay);
            player.SetFrame(0);
            break;
        case content::FPRV2::PLAYBACK_MODE::JUMP:
            if (auto* catalogue = engine().FindObjectOfType<VREMaster>()) catalogue->VideoPlaybackTransition();
            break;
    }
}

engine::Routine Video3dManager::InitLoadVideo(std::string filename, content::FPRV2::BUNDLE_TYPE bundleType,
                                              content::FPRV2::PLAYBACK_MODE mode, float fadeTime, Callback del_sf,
                                              Completion flagComplete) {
    // Passes itself as a handle and not as a pointer, so the routine can notice after its waits
    // that this manager has gone.
    return Vid3dUtils::InitLoadVideo(std::move(filename), bundleType, mode, engine::Handle<Video3dManager>(this),
                                     std::move(del_sf), fadeTime, std::move(flagComplete));
}

void Video3dManager::StartUnloadVAB() { StartCoroutine(Vid3dUtils::UnloadVAB()); }

// Hides the last picture until the new one arrives: by tint in MAT, otherwise by zeroing every
// byte of rt. Without rt there is nothing to clear.
void Video3dManager::ResetMat2Black() {
    if (projMode == ProjectionMode::MAT) {
        SetTint(kBlackTint);
    } else if (rt) {
        // Releasing the render texture drops its picture.
        std::vector<std::uint8_t>& pixels = rt->mutablePixels();
        std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
    }
}

// Only switches meshes on. DisableSphereMeshes must have run before, or the spheres of an earlier
// format stay visible next to the new ones.
void Video3dManager::SetActiveSphereMesh() {
    if (projMode == ProjectionMode::MAT) {
        SetActive(sphereLR, true);
        engine::MaterialPtr material;
        switch (videoFormat) {
            case VideoFormat::vt_mono360: material = mat_LR_mono360; break;
            case VideoFormat::vt_3dv: material = mat_LR_3dv; break;
            case VideoFormat::vt_180x180_3dh: material = mat_LR_1803dh; break;
        }
        // The material is replaced before ResetMat2Black and LateUpdate use it, since both work on
        // whichever one the renderer holds.
        if (auto* renderer = sphereMeshLR.get()) renderer->SetSharedMaterial(std::move(material));
        return;
    }
    switch (videoFormat) {
        case VideoFormat::vt_mono360:
            SetActive(sphereMono, true);
            break;
        case VideoFormat::vt_3dv:
            SetActive(sphereL, true);
            SetActive(sphereR, true);
            break;
        case VideoFormat::vt_180x180_3dh:
            SetActive(hSphereL, true);
            SetActive(hSphereR, true);
            break;
    }
}

// Covers just the meshes of the current projMode, matching what SetActiveSphereMesh can switch on.
void Video3dManager::DisableSphereMeshes() {
    if (projMode == ProjectionMode::MAT) {
        SetActive(sphereLR, false);
        return;
    }
    for (const auto* sphere : {&sphereMono, &sphereL, &sphereR, &hSphereL, &hSphereR}) SetActive(*sphere, false);
}

void Video3dManager::ShowButton(bool shown) { ui::ShowGroup(cgBtnPlayPause.get(), shown); }

void Video3dManager::SetIcon(const engine::SpritePtr& sprite) {
    if (auto* image = imgInnerIcon.get()) image->sprite = sprite;
}

// Writes to the shared material, so the tint stays on it after the sphere changes to another one
// and is still there when that format returns.
void Video3dManager::SetTint(const engine::Color& tint) {
    auto* renderer = sphereMeshLR.get();
    if (!renderer) return;
    if (engine::MaterialPtr material = renderer->sharedMaterial()) material->SetColor("_Tint", tint);
}

}  // namespace viewer
