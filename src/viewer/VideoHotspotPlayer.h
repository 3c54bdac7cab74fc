#pragma once
// The player behind the video-spot panel: plays the clip of a spot's video
// package from the cache, or the stream of a video-site watch address, on
// the panel's surfaces, with a play, a loading and a not-available overlay
// and the running time as minutes and seconds.
//
// Closing the panel (HidePlayer) ends whatever is still on its way: a stream
// still resolving, a package still opening and the auto-play poll all end
// without starting playback once the player was hidden after they began.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/CanvasGroup.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "engine/Transform.h"
#include "platform/AudioSource.h"
#include "platform/ResourcePackage.h"
#include "platform/StreamResolver.h"
#include "platform/VideoPlayer.h"

namespace viewer {

class VideoHotspotPlayer : public engine::Component {
public:
    static constexpr double kPreparePollSeconds = 0.5;
    static constexpr const char* kAnchorName = "Vodspot Anchor";

    std::string TypeName() const override { return "VideoHotspotPlayer"; }

    // ---- set on the scene object ----
    engine::Handle<platform::VideoPlayer> videoPlayer;
    engine::Handle<platform::AudioSource> audSource;
    std::vector<engine::Handle<engine::SceneObject>> meshPanels;
    engine::Handle<engine::Text> txtTitle;
    engine::Handle<engine::Text> txtProgress;
    engine::Handle<engine::CanvasGroup> cgPlay;
    engine::Handle<engine::CanvasGroup> cgNA;
    engine::Handle<engine::CanvasGroup> cgLoading;
    engine::TexturePtr rt;
    // Played for an empty watch address.
    std::string defaultVideoUrl;

    // ---- state ----
    engine::Handle<engine::SceneObject> dummyAnchor;  // the anchor object made when there was no parent
    bool isLoading = false;
    bool vidLoaded = false;
    platform::ResourcePackagePtr bundle;
    engine::RoutineHandle enumerator;
    bool hasError = false;
    // The process's resolver when created; not owned.
    platform::StreamResolver* streamResolver = nullptr;

    void ShowPlayer();
    // Pauses, rewinds, clears the overlays, hides the surfaces; ends what is still loading.
    void HidePlayer();
    void SoftHidePlayer();
    // Opens the package `filename` of the data folder and prepares its clip.
    // The routine may be run by another component: it ends once this one is gone.
    engine::Routine PrepABVideo(std::string filename);
    void PrepStreamVideo(const std::string& videourl);
    engine::Routine PrepStreamVideoAsync(std::string videoUrl);
    void PlayVideo();
    void PlayVid();
    void PauseVid();
    void ReplayVid();
    void CleanupVideo();
    void StartUnloadVAB();
    void OnErrorReceived(platform::VideoPlayer& player, const std::string& msg);

    // "MM:SS / MM:SS" of a time and a length in seconds; minutes are not
    // capped, and times that are not finite or below 0 read 0.
    static std::string ProgressText(double time, double length);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    static engine::Routine PrepABVideoFor(engine::Handle<VideoHotspotPlayer> self, std::string filename);
    static engine::Routine StreamFor(engine::Handle<VideoHotspotPlayer> self, std::string videoUrl);
    engine::Routine AutoPlayWhenPreped(std::uint64_t generation);
    engine::Routine UnloadVAB();
    void ApplyOverlays();

    // Bumped by HidePlayer: work begun before it must not start playback after it.
    std::uint64_t generation_ = 0;
};

}  // namespace viewer
