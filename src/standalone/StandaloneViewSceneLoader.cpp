/*
 * Turns a request for the viewer into a static record and a scene change. Each entry point builds
 * one of four routines and passes it to Begin, which keeps a single transition running. The
 * routine writes what was asked for and the matching startupState into StandaloneViewUtils, goes
 * through FadeOutAndWait and then loads the viewer scene. The record is complete before the load
 * is requested, and it outlives the scene because it is static.
 */
#include "standalone/StandaloneViewSceneLoader.h"

#include "analytics/SegmentIOMaster.h"
#include "collab/VRCollabNetworkManager.h"
#include "content/DownloadManager.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/MethodRegistry.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "standalone/StandaloneViewUtils.h"

namespace standalone {

ZIRKO_METHOD(StandaloneViewSceneLoader, OnHttpIntentReceive_VreSlug);
ZIRKO_METHOD(StandaloneViewSceneLoader, OnSchemeIntentReceive_VreSlug);
ZIRKO_METHOD(StandaloneViewSceneLoader, OnHttpIntentReceive_LSCode);
ZIRKO_METHOD(StandaloneViewSceneLoader, OnSchemeIntentReceive_LSCode);

namespace {
using Utils = StandaloneViewUtils;
}

void StandaloneViewSceneLoader::Awake() {
    // Taken at once: an intent can arrive before the first frame.
    if (!segmentAnalytics) segmentAnalytics = &analytics::SegmentIOMaster::getInstance();
}

void StandaloneViewSceneLoader::OnHttpIntentReceive_VreSlug(std::string slug) { VreEntry(slug, "http"); }
void StandaloneViewSceneLoader::OnSchemeIntentReceive_VreSlug(std::string slug) { VreEntry(slug, "scheme"); }
void StandaloneViewSceneLoader::OnHttpIntentReceive_LSCode(std::string code) { LsEntry(code, "http"); }
void StandaloneViewSceneLoader::OnSchemeIntentReceive_LSCode(std::string code) { LsEntry(code, "scheme"); }

void StandaloneViewSceneLoader::Track(const std::string& name, const char* label) {
    analytics::SegmentIOMaster* tracker = segmentAnalytics.get();
    // The slug or live-session text itself is the event name, so an empty slug sends no event but
    // its transition still begins.
    if (!tracker || name.empty()) return;
    analytics::Segmentio::Model::Properties properties;
    properties.Put("category", "Deeplink").Put("label", label).Put("value", 0);
    tracker->track(name, properties, true);
}

void StandaloneViewSceneLoader::VreEntry(const std::string& slug, const char* label) {
    // Tested before tracking, so a link ignored here leaves no event either.
    if (!Utils::allowDeeplinks) return;
    Track(slug, label);
    Begin(Transition2StdlVREView_VreSlug(slug));
}

void StandaloneViewSceneLoader::LsEntry(const std::string& text, const char* label) {
    if (!Utils::allowDeeplinks) return;
    Track("LS:" + text, label);
    // "abc&name=Ann" gives "abc", taken as the code, and "Ann", taken as the name. Text made only
    // of separators gives no pieces and starts nothing. Pieces after the second are ignored.
    const std::vector<std::string> pieces = Utils::SplitLiveSessionText(text);
    if (pieces.empty()) return;
    const std::string name = pieces.size() >= 2 ? pieces[1] : std::string();
    Begin(Transition2StdlVREView_DLLS(pieces[0], name));
}

// Neither this nor OnCollabIntentReceive looks at allowDeeplinks or sends an event; both steps
// belong to the link intents.
void StandaloneViewSceneLoader::OnLSIntentReceive(const std::string& code, const std::string& roomId) {
    Begin(Transition2StdlVREView_LS(code, roomId));
}

void StandaloneViewSceneLoader::OnCollabIntentReceive(const std::string& vreSlug, const std::string& fprSlug) {
    Begin(Transition2StdlVREView_CollabVreSlug(vreSlug, fprSlug));
}

void StandaloneViewSceneLoader::Begin(engine::Routine routine) {
    // Two transitions would each record their request and load: the newer
    // request replaces the one still on its way.
    if (IsRunning(transition_)) StopCoroutine(transition_);
    transition_ = StartCoroutine(std::move(routine), "Transition2StdlVREView");
}

engine::Routine StandaloneViewSceneLoader::FadeOutAndWait() {
    content::DownloadManager::instance().Dispose();
    if (viewer::CameraRig* rig = VR_CameraRig.get()) rig->ScreenFade(kFadeSeconds, viewer::ScreenFadeMode::FadeOut, false);
    // The wait matches kFadeSeconds, 1 s each, so the fade has its full time before the caller
    // loads the scene; a longer fade needs a longer wait. Without a rig the wait still runs.
    co_await engine::WaitForSeconds(kWaitSeconds);
}

engine::Routine StandaloneViewSceneLoader::Transition2StdlVREView_VreSlug(std::string slug) {
    // Nothing is recorded during this first second, so a request replaced within it leaves the
    // shared record as it was. The load comes about 2 s after the start: 1 s here and 1 s in
    // FadeOutAndWait.
    co_await engine::WaitForSeconds(kWaitSeconds);
    engine::Debug::Log("StandaloneViewSceneLoader:Transition2StdlVREView_VreSlug");
    Utils::vreSlug = slug;
    Utils::startupState = Utils::StartupState::DeeplinkVre;
    co_await FadeOutAndWait();
    engine().LoadSceneAsync(kViewerScene);
}

engine::Routine StandaloneViewSceneLoader::Transition2StdlVREView_DLLS(std::string code, std::string myName) {
    co_await engine::WaitForSeconds(kWaitSeconds);
    engine::Debug::Log("StandaloneViewSceneLoader:Transition2StdlVREView_DLLS");
    Utils::lsSessionCode = code;
    if (platform::Preferences* prefs = platform::Services::Current().preferences) {
        // The name comes from a link, so only its cleaned form is stored; an invalid one is stored
        // as "" and replaces an earlier name.
        prefs->SetString(Utils::kLsNameKey, Utils::CleanDisplayName(myName));
        prefs->SetString(Utils::kLsSessionCodeKey, code);
    }
    Utils::startupState = Utils::StartupState::DeeplinkLiveStream;
    co_await FadeOutAndWait();
    engine().LoadSceneAsync(kViewerScene);
}

engine::Routine StandaloneViewSceneLoader::Transition2StdlVREView_LS(std::string code, std::string roomId) {
    engine::Debug::Log("StandaloneViewSceneLoader:Transition2StdlVREView_LS");
    // Recorded without the leading wait that the other three transitions have.
    Utils::lsSessionCode = code;
    Utils::startupState = Utils::StartupState::Livestream;
    co_await FadeOutAndWait();
    engine().LoadSceneAsync(kViewerScene);
    // The load is carried out at the end of this frame; the client is kept across it.
    collab::VRCollabNetworkManager& net = collab::VRCollabNetworkManager::instance();
    // A client already in a room stays there, and roomId is then unused.
    if (!net.inRoom()) net.InitPhoton(roomId, "", collab::VRCollabNetworkManager::CollabMode::COLLABORATE);
}

engine::Routine StandaloneViewSceneLoader::Transition2StdlVREView_CollabVreSlug(std::string vreSlug,
                                                                               std::string fprSlug) {
    co_await engine::WaitForSeconds(kWaitSeconds);
    engine::Debug::Log("StandaloneViewSceneLoader:Transition2StdlVREView_CollabVreSlug");
    Utils::collabVRESlug = vreSlug;
    Utils::collabFPRSlug = fprSlug;
    Utils::startupState = Utils::StartupState::Collab;
    co_await FadeOutAndWait();
    engine().LoadSceneAsync(kViewerScene);
}

}  // namespace standalone
