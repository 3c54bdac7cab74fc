/*
 * Loads a spot's video from a package or a resolved stream address and plays it on the panel's
 * surfaces. A package takes two steps: PrepABVideo opens it and starts preparing the clip, then
 * PlayVideo polls until the clip is ready; a stream is resolved and played in one routine. The
 * loading routines hold a handle and fetch the component again after their wait. They and the poll
 * compare generation_, which HidePlayer raises, and end when it has changed. Update derives the
 * overlays from the player's state, vidLoaded and isLoading.
 */
#include "viewer/VideoHotspotPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/Services.h"
#include "viewer/Vid3dUtils.h"

namespace viewer {

namespace {

void SetGroup(const engine::Handle<engine::CanvasGroup>& handle, float alpha, bool pointer) {
    engine::CanvasGroup* group = handle.get();
    if (!group) return;
    group->SetAlpha(alpha);
    group->interactable = pointer;
    group->blocksRaycasts = pointer;
}

void SetAlpha(const engine::Handle<engine::CanvasGroup>& handle, float alpha) {
    if (engine::CanvasGroup* group = handle.get()) group->SetAlpha(alpha);
}

std::string MinutesSeconds(double t) {
    // Unknown or endless lengths of streams read 0; the cast below needs a finite value.
    if (!std::isfinite(t) || t < 0.0) t = 0.0;
    // Below 2^53, so a double still holds each whole second exactly and the 64-bit cast cannot
    // overflow.
    constexpr double kMaxSeconds = 9.0e15;
    if (t > kMaxSeconds) t = kMaxSeconds;
    // 3725.9 gives whole 3725, m 62 and s 5 (3725.9 - 3720, cut off), which reads 62:05.
    const auto whole = static_cast<std::int64_t>(t);
    const std::int64_t m = whole / 60;
    const auto s = static_cast<std::int64_t>(t - 60.0 * static_cast<double>(m));
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(m), static_cast<long long>(s));
    return text;
}

}  // namespace

std::string VideoHotspotPlayer::ProgressText(double time, double length) {
    return MinutesSeconds(time) + " / " + MinutesSeconds(length);
}

void VideoHotspotPlayer::Awake() {
    // A resolver set before Awake is kept.
    if (!streamResolver) streamResolver = platform::Services::Current().streamResolver;
    if (auto* player = videoPlayer.get()) {
        player->errorReceived.Subscribe(lifetime(), [this](platform::VideoPlayer& p, const std::string& msg) {
            OnErrorReceived(p, msg);
        });
        if (rt) player->SetTargetTexture(rt);
    }
}

// A panel without a parent gets an anchor of its own and sits at that anchor's origin. The closing
// HidePlayer starts it out hidden and also raises generation_, so loading begun before Start is
// dropped.
void VideoHotspotPlayer::Start() {
    if (!gameObject().parent()) {
        engine::SceneObject& anchor = engine().CreateObject(kAnchorName);
        anchor.transform().SetPosition({25.0f, 0.0f, 35.0f});
        anchor.transform().SetRotation(engine::Quat::Identity());
        gameObject().SetParent(&anchor, false);
        transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
        dummyAnchor = &anchor;
    }
    HidePlayer();
}

void VideoHotspotPlayer::Update() {
    ApplyOverlays();
    const auto* player = videoPlayer.get();
    if (auto* text = txtProgress.get()) {
        text->SetText(player ? ProgressText(player->time(), player->length()) : ProgressText(0.0, 0.0));
    }
}

// Runs on every Update, so alphas set elsewhere last only until the next one. The order of the
// tests matters: playing wins over loaded, and loaded wins over loading. With none of the three,
// the not-available overlay shows.
void VideoHotspotPlayer::ApplyOverlays() {
    const auto* player = videoPlayer.get();
    if (player && player->isPlaying()) {
        SetGroup(cgPlay, 0.0f, false);
        SetAlpha(cgNA, 0.0f);
        SetAlpha(cgLoading, 0.0f);
    } else if (vidLoaded) {
        SetGroup(cgPlay, 1.0f, true);
        SetAlpha(cgNA, 0.0f);
        SetAlpha(cgLoading, 0.0f);
    } else {
        // Not 0: the hover controls show only while the play overlay is fully gone.
        SetGroup(cgPlay, 0.01f, false);
        SetAlpha(cgNA, isLoading ? 0.0f : 1.0f);
        SetAlpha(cgLoading, isLoading ? 1.0f : 0.0f);
    }
}

void VideoHotspotPlayer::ShowPlayer() {
    for (const auto& panel : meshPanels) {
        if (auto* o = panel.get()) o->SetActive(true);
    }
}

// The clip, the package and vidLoaded are kept, so ShowPlayer can bring the same video back,
// paused at its first frame. Only work still under way is cut off, by the new generation.
void VideoHotspotPlayer::HidePlayer() {
    ++generation_;
    // A stream still resolving is given up; the loading flag is the next spot's.
    isLoading = false;
    if (auto* player = videoPlayer.get()) {
        player->Pause();
        player->SetFrame(0);
    }
    SetAlpha(cgNA, 0.0f);
    SetAlpha(cgLoading, 0.0f);
    SoftHidePlayer();
}

void VideoHotspotPlayer::SoftHidePlayer() {
    for (const auto& panel : meshPanels) {
        if (auto* o = panel.get()) o->SetActive(false);
    }
}

// Not a coroutine itself: the handle is made from `this` during the call, so the routine's body
// never relies on a component that may be gone when it runs on.
engine::Routine VideoHotspotPlayer::PrepABVideo(std::string filename) {
    return PrepABVideoFor(engine::Handle<VideoHotspotPlayer>(this), std::move(filename));
}

engine::Routine VideoHotspotPlayer::PrepABVideoFor(engine::Handle<VideoHotspotPlayer> self, std::string filename) {
    VideoHotspotPlayer* p = self.get();
    if (!p) co_return;
    const std::uint64_t generation = p->generation_;
    // The old package is closed and a frame passes before the new one is opened. The component may
    // be destroyed or hidden in that frame, hence the two checks that follow.
    co_await p->UnloadVAB();

    p = self.get();
    if (!p || p->generation_ != generation) co_return;  // hidden meanwhile: nothing more to show
    Vid3dUtils::SoftUnloadVAB();
    p->bundle = Vid3dUtils::OpenDataPackage(filename, "VideoHotspotPlayer");
    if (!p->bundle) co_return;
    engine::Debug::Log("GetAllAssetNames");
    const std::string clipName = Vid3dUtils::FindClipName(*p->bundle);
    platform::VideoClipPtr clip = clipName.empty() ? nullptr : p->bundle->LoadVideoClip(clipName);
    engine::Debug::Log("VideoHotspotPlayer: PrepVideo");
    // Must come before SetClip and the vidLoaded assignment, since it takes the clip off the
    // player and resets the flag.
    p->CleanupVideo();
    if (auto* player = p->videoPlayer.get()) {
        player->SetClip(std::move(clip));
        player->SetLooping(false);
        player->SetTargetAudioSource(0, p->audSource.get());
        player->Prepare();
    }
    p->vidLoaded = true;
}

// Members are used only before the frame wait, and nothing is read after it. The wait takes place
// even when no package was open.
engine::Routine VideoHotspotPlayer::UnloadVAB() {
    if (bundle && bundle->isOpen()) {
        bundle->Unload(true);
        bundle.reset();
    }
    co_await engine::NextFrame{};
}

void VideoHotspotPlayer::StartUnloadVAB() { StartCoroutine(UnloadVAB()); }

void VideoHotspotPlayer::PrepStreamVideo(const std::string& videourl) {
    engine::Debug::Log("VideoHotspotPlayer:PrepStreamVideo");
    // Resets vidLoaded first; otherwise ApplyOverlays would go on showing the play overlay instead
    // of the loading one while the address resolves.
    CleanupVideo();
    StartCoroutine(PrepStreamVideoAsync(videourl));
}

engine::Routine VideoHotspotPlayer::PrepStreamVideoAsync(std::string videoUrl) {
    return StreamFor(engine::Handle<VideoHotspotPlayer>(this), std::move(videoUrl));
}

// Takes the address by value because it is still needed after the wait, when the caller's string
// may no longer exist.
engine::Routine VideoHotspotPlayer::StreamFor(engine::Handle<VideoHotspotPlayer> self, std::string videoUrl) {
    VideoHotspotPlayer* p = self.get();
    if (!p) co_return;
    engine::Debug::Log("VideoHotspotPlayer:PrepStreamVideoAsync");
    p->isLoading = true;
    const std::uint64_t generation = p->generation_;
    if (videoUrl.empty()) videoUrl = p->defaultVideoUrl;

    engine::Debug::Log("VideoHotspotPlayer:PrepStreamVideoAsync: Awaiting stream info...");
    std::string failure;
    std::optional<platform::StreamFormat> stream;
    if (platform::StreamResolver* resolver = p->streamResolver) {
        platform::StreamResolveOperationPtr operation = resolver->Resolve(videoUrl);
        co_await operation;
        // The result lives in the local operation pointer, so it can be read once the component is
        // known to exist still.
        p = self.get();
        if (!p) co_return;
        if (!operation->succeeded()) {
            failure = operation->error();
        } else {
            stream = operation->manifest().BestMuxedMp4();
            if (!stream) failure = "No supported streams in youtube video '" + videoUrl + "'";
        }
    } else {
        // Without a resolver there is no wait; this joins the same failure path, which logs the
        // message and clears isLoading.
        failure = platform::StreamResolver::kNotAvailable;
    }

    if (p->generation_ != generation) {
        // The panel closed while the address was resolved: the stream is not
        // wanted any more, and the loading flag now belongs to whatever opened since.
        co_return;
    }
    if (!stream) {
        engine::Debug::LogError("VideoHotspotPlayer:PrepStreamVideoAsync: " + failure);
        p->isLoading = false;
        co_return;
    }
    engine::Debug::Log("VideoHotspotPlayer:PrepStreamVideoAsync: Prepping stream...");
    if (auto* player = p->videoPlayer.get()) {
        // The player ignores an address it already plays; it is set in any
        // case, since the clean-up before left the player on (no) clip.
        player->SetUrl(stream->url);
        p->vidLoaded = true;
        // Play is called directly here, without the isPrepared poll that package clips go through.
        player->Play();
    }
    p->isLoading = false;
}

void VideoHotspotPlayer::PlayVideo() {
    // Stops the previous poll, so that two of them never wait to start the same player.
    if (enumerator) StopCoroutine(enumerator);
    enumerator = StartCoroutine(AutoPlayWhenPreped(generation_));
}

engine::Routine VideoHotspotPlayer::AutoPlayWhenPreped(std::uint64_t generation) {
    // Polls without limit until the clip is prepared, the next PlayVideo
    // replaces it, or the player is hidden.
    for (;;) {
        // Tested on every pass and before Play. The first check comes without a wait, the next
        // ones 0.5 s apart: a clip that is ready after 0.7 s starts at the check around 1.0 s.
        if (generation_ != generation) co_return;
        platform::VideoPlayer* player = videoPlayer.get();
        if (!player) co_return;
        if (player->isPrepared()) {
            engine::Debug::Log("VideoHotspotPlayer:AutoPlayWhenPreped: Playing...");
            player->Play();
            co_return;
        }
        if (hasError) {
            // Cleared before Prepare, so an error raised by the new attempt sets it again and
            // leads to another try on the next pass.
            hasError = false;
            player->Prepare();
        }
        engine::Debug::Log("VideoHotspotPlayer:AutoPlayWhenPreped: Prepping...");
        co_await engine::WaitForSeconds(kPreparePollSeconds);
    }
}

// Works as play and stop: a playing video is paused and rewound to frame 0, whereas PauseVid keeps
// the current frame.
void VideoHotspotPlayer::PlayVid() {
    auto* player = videoPlayer.get();
    engine::Debug::Log(std::string("PlayVid:isLoading? ") + (player && player->isPrepared() ? "True" : "False"));
    if (!player) return;
    if (!player->isPlaying()) {
        player->Play();
    } else {
        player->Pause();
        player->SetFrame(0);
    }
}

void VideoHotspotPlayer::PauseVid() {
    engine::Debug::Log("PauseVid");
    if (auto* player = videoPlayer.get()) player->Pause();
}

void VideoHotspotPlayer::ReplayVid() {
    engine::Debug::Log("ReplayVid");
    if (auto* player = videoPlayer.get()) {
        player->SetFrame(0);
        player->Play();
    }
}

void VideoHotspotPlayer::CleanupVideo() {
    engine::Debug::Log("VideoHotspotPlayer: CleanupVideo");
    if (auto* player = videoPlayer.get()) {
        player->Stop();
        player->SetClip(nullptr);
    }
    vidLoaded = false;
    if (rt) {
        // Zeroes every byte of the texture so that the last picture of the old video does not stay
        // in it.
        std::vector<std::uint8_t>& pixels = rt->mutablePixels();
        std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
    }
}

// Only raises the flag; the retry happens in AutoPlayWhenPreped, so an error is acted on only
// while that poll runs.
void VideoHotspotPlayer::OnErrorReceived(platform::VideoPlayer& /*player*/, const std::string& msg) {
    engine::Debug::Log("VideHotspotPlayer:OnErrorReceived: " + msg);
    hasError = true;
}

}  // namespace viewer
