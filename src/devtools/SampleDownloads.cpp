/*
 * Exercises downloads, video playback and render loading from small scene components.
 * TestDownloadManager fills the shared queue, starts it and changes scene when the queue reports
 * its end. TestBundledVideoPlayer reacts to clicks, and its two coroutines find a clip in the
 * persistent data folder, one inside a package and one as a plain file, and give it to the same
 * player. DemoAudspots starts a render load and then polls until it can reveal its object.
 */
#include "devtools/SampleDownloads.h"

#include "content/CacheFileNames.h"
#include "content/DownloadManager.h"
#include "content/DruxUtils.h"
#include "devtools/DevInput.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/AudioSource.h"
#include "platform/ResourcePackage.h"
#include "platform/Services.h"
#include "platform/VideoPlayer.h"
#include "viewer/VREMaster.h"

namespace devtools {

// ---- test download ---------------------------------------------------------

void TestDownloadManager::Start() {
    engine::Debug::Log("TestDownloadManager: Preloading assets");
    content::DownloadManager& queue = content::DownloadManager::instance();
    dm = &queue;
    // Both subscriptions are made before Excute starts the queue, so an error or finish raised
    // straight away is still heard.
    errorToken_ = queue.OnError.Subscribe(lifetime(), [this](std::string error) { OnError(error); });
    finishToken_ = queue.OnFinish.Subscribe(lifetime(), [this] { OnAllFinish(); });
    for (const std::string& entry : filenames) {
        // The request address is the base path joined directly to the entry, so the path must
        // bring its own trailing slash. The trimmed entry is passed as a separate name.
        queue.Push(content::DownloadManager::Request(path + entry, content::DruxUtils::TrimDBFilename(entry),
                                                     [this](platform::HttpRequest* r) { OnFinishDownload(r); }));
    }
    queue.Excute();
}

void TestDownloadManager::OnFinishDownload(platform::HttpRequest*) {}

void TestDownloadManager::OnError(const std::string&) {}

void TestDownloadManager::OnAllFinish() {
    // A finish that arrives while this component is being destroyed must not load the scene again.
    if (destroying()) return;
    engine().LoadScene(1);
    if (auto* queue = dm.get()) {
        // Unsubscribing here ends the notices before the object's destruction is requested.
        queue->OnError.Unsubscribe(errorToken_);
        queue->OnFinish.Unsubscribe(finishToken_);
    }
    engine().Destroy(gameObject());
}

// ---- video player ----------------------------------------------------------

void TestBundledVideoPlayer::Start() {
    if (!vp.get()) vp = GetComponent<platform::VideoPlayer>();
    if (!audSource.get()) audSource = GetComponent<platform::AudioSource>();
}

void TestBundledVideoPlayer::Update() {
    platform::VideoPlayer* player = vp.get();
    if (!player || !PrimaryMousePressed()) return;
    if (player->isPlaying()) {
        // A click during playback jumps to the middle: with 900 frames it seeks to frame 450. A
        // click at any other time starts playback.
        player->SetFrame(player->frameCount() / 2);
    } else {
        player->Play();
    }
}

// Waits three seconds, opens the package, picks its first .mp4 asset and prepares it on the
// player. A failed step does not end the routine early; it leaves the package or clip null, and
// the check at the end decides what is logged.
engine::Routine TestBundledVideoPlayer::LoadSceneFromAB() {
    co_await engine::WaitForSeconds(3.0);
    const std::string folder = platform::Services::Current().persistentDataPath;
    engine::Debug::Log("APPL DATA PATH : " + folder);
    std::shared_ptr<platform::ResourcePackage> package;
    // The name is checked before it is joined to the folder, so a rejected name never reaches
    // Open.
    if (content::CacheFileNames::IsSafe(packageFile)) {
        std::string error;
        package = platform::ResourcePackage::Open(folder + "/" + packageFile, error);
        if (!package) engine::Debug::LogWarning("TestBundledVideoPlayer:LoadSceneFromAB: " + error);
    } else {
        engine::Debug::LogWarning("TestBundledVideoPlayer:LoadSceneFromAB: not a safe file name");
    }
    std::string clipName;
    engine::Debug::Log("Assets in the package:");
    if (package) {
        for (const std::string& name : package->GetAllAssetNames()) {
            engine::Debug::Log(name);
            if (name.find(".mp4") != std::string::npos) {
                const std::size_t slash = name.rfind('/');
                // Keeps only the part after the last slash: in "clips/a.mp4" the slash is at 5, so
                // substr(6) gives "a.mp4". A name without a slash is used whole.
                clipName = slash == std::string::npos ? name : name.substr(slash + 1);
                engine::Debug::Log(clipName);
                break;
            }
        }
    }
    // Packages here hold clips only, so the scene list is always empty.
    engine::Debug::Log("Scenes in the package:");
    // Nothing is loaded unless the package opened and the search above found a clip.
    platform::VideoClipPtr clip = package && !clipName.empty() ? package->LoadVideoClip(clipName) : nullptr;
    platform::VideoPlayer* player = vp.get();
    if (clip && player) {
        player->SetClip(clip);
        player->SetTargetAudioSource(0, audSource.get());
        player->Prepare();
        engine::Debug::Log("ClIP LOADED!");
    } else {
        engine::Debug::Log("UHOH!");
    }
}

engine::Routine TestBundledVideoPlayer::LoadSceneFromVid() {
    co_await engine::WaitForSeconds(3.0);
    const std::string folder = platform::Services::Current().persistentDataPath;
    engine::Debug::Log("APPL DATA PATH : " + folder);
    platform::VideoPlayer* player = vp.get();
    if (!player) co_return;
    std::string error;
    auto clip = platform::VideoClip::FromFile(folder + "/" + videoFile, error);
    // On failure the routine leaves before touching the player, so its present clip and audio
    // target stay as they were.
    if (!clip) {
        engine::Debug::LogWarning("TestBundledVideoPlayer:LoadSceneFromVid: " + error);
        co_return;
    }
    player->SetClip(clip);
    player->SetTargetAudioSource(0, audSource.get());
}

// ---- render demo -------------------------------------------------------------

void DemoAudspots::Awake() {
    // Looked up in Awake so that Start already has the catalogue to load from.
    if (!vreMaster.get()) vreMaster = engine().FindObjectOfType<viewer::VREMaster>();
}

void DemoAudspots::Start() {
    if (auto* catalogue = vreMaster.get()) catalogue->LoadFPRCubemap(true, viewer::ViewType::DEFAULT);
}

void DemoAudspots::Update() {
    if (initialized) return;
    auto* catalogue = vreMaster.get();
    // Waits until loading has both stopped and succeeded; a missing catalogue is simply tried
    // again next frame.
    if (!catalogue || catalogue->IsLoading() || !catalogue->HasLoaded()) return;
    if (auto* object = hs1.get()) object->SetActive(true);
    // Set even when hs1 is empty, so the check runs to its end only once.
    initialized = true;
}

}  // namespace devtools
