/*
 * Carries an experience slug or a live-session code, taken from the start-up state or an intent,
 * through to the viewer. For an experience, GetVREV2 asks the server, FetchDetails completes the
 * renders, QueueDownloads hands the list to the VREMaster, and Update watches the download until
 * SetViewingMode and QueueCacheDelete run; viewState_ marks the stage. A live session waits in
 * LS_WAITING while JoinLivestream trades its code for a room. The coroutines that send requests
 * test a handle to this object after each wait, since it may be destroyed meanwhile. Exit drops
 * downloads, fades and loads the lobby.
 */
#include "standalone/StandaloneViewMaster.h"

#include <filesystem>

#include "analytics/SegmentIOMaster.h"
#include "binding/BindingDeviceIdentifier.h"
#include "binding/BindingServiceClientV2.h"
#include "collab/VRCollabNetworkManager.h"
#include "content/DownloadManager.h"
#include "content/FPRCacheManager.h"
#include "content/SceneGroup.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/MethodRegistry.h"
#include "platform/AtomicFile.h"
#include "platform/HttpClient.h"
#include "platform/HttpRequest.h"
#include "platform/JsonText.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "standalone/StandaloneRequests.h"
#include "standalone/StandaloneViewGuiMaster.h"
#include "standalone/StandaloneViewUtils.h"
#include "viewer/VREMaster.h"

namespace standalone {

// Entries in this list can be called by name. Start passes "CheckIsCollabMode" to InvokeRepeating
// as a string, so renaming that method means changing the string as well.
ZIRKO_METHOD(StandaloneViewMaster, OnHttpIntentReceive_VreSlug);
ZIRKO_METHOD(StandaloneViewMaster, OnSchemeIntentReceive_VreSlug);
ZIRKO_METHOD(StandaloneViewMaster, OnHttpIntentReceive_LSCode);
ZIRKO_METHOD(StandaloneViewMaster, OnSchemeIntentReceive_LSCode);
ZIRKO_METHOD(StandaloneViewMaster, OnIntentReceive_VreSlug);
ZIRKO_METHOD(StandaloneViewMaster, CheckIsCollabMode);

namespace {

using Utils = StandaloneViewUtils;
using Mode = collab::VRCollabNetworkManager::CollabMode;
using platform::HttpRequest;

// Bad JSON gives an empty result and fills `error` instead of throwing, so each caller decides how
// to fail. With a repeated key the first value wins: {"a":1,"a":2} reads as 1.
std::optional<platform::Json> ParseBody(const HttpRequest& request, std::string& error) {
    return platform::JsonText::Parse(request.text(), platform::JsonDuplicateKeys::KeepFirst, &error);
}

}  // namespace

// The span looks into the VREMaster's own list and keeps nothing alive. Don't hold it across
// QueueDownloads or OnCollabIntentReceive, which both replace that list.
std::span<const std::shared_ptr<content::VRE>> StandaloneViewMaster::VresInUse() const {
    const viewer::VREMaster* vm = vreMaster.get();
    if (!vm || !vm->vres) return {};
    return {vm->vres->data(), vm->vres->size()};
}

// Null while there is no binding client or it has no record, so callers test the pointer before
// reading a field.
std::shared_ptr<binding::BindingDeviceIdentifier> StandaloneViewMaster::GetDeviceIdentifier() const {
    const binding::BindingServiceClientV2* client = bsc.get();
    return client ? client->deviceIdentifier() : nullptr;
}

std::string StandaloneViewMaster::CachePath() const {
    // The two parts are joined as they are; no separator is put between them.
    return platform::Services::Current().persistentDataPath + STDL_CACHE_PATH;
}

// ---- first frame ----------------------------------------------------------

void StandaloneViewMaster::Awake() {
    // The list, the state and the device record are in place before the
    // first frame: an intent delivered in the frame the scene loads comes
    // before the Starts of that frame.
    vres = std::make_shared<VreList>(VreList{std::make_shared<content::VRE>()});
    viewState_ = StdlViewState::STARTUP;
    engine::Handle<StandaloneViewMaster> self(this);
    auto& client = AddComponent<binding::BindingServiceClientV2>();
    // Adding a component can run foreign code that destroys this object, so nothing is stored
    // before this test.
    if (!self) return;
    // Set before GetDeviceIdentifier is called, since that method reads the record through bsc.
    bsc = &client;
    client.LoadLocalDeviceIdentifier();
    // The list is shared with the device record, not copied, so what QueueCacheDelete appends
    // shows up in the record too.
    if (auto record = GetDeviceIdentifier()) boundVREs = record->vres;
    if (!boundVREs) boundVREs = std::make_shared<VreList>();
}

void StandaloneViewMaster::Start() {
    if (!VR_CameraRig) VR_CameraRig = viewer::Link<viewer::CameraRig>::Find(engine());
    if (!vreMaster) vreMaster = engine().FindObjectOfType<viewer::VREMaster>();
    if (!guiMaster) guiMaster = engine().FindObjectOfType<StandaloneViewGuiMaster>();
    segmentAnalytics = &analytics::SegmentIOMaster::getInstance();
    // A period of zero or less switches the poll off; otherwise the first check comes after one
    // full period.
    if (collabCheckPeriod > 0.0f) InvokeRepeating("CheckIsCollabMode", collabCheckPeriod, collabCheckPeriod);

    using S = Utils::StartupState;
    // A start-up state counts only together with its data. DeeplinkVre with an empty slug, for
    // example, matches none of the branches and nothing is requested.
    if (Utils::startupState == S::DeeplinkVre && !Utils::vreSlug.empty()) {
        StartGetVRE(Utils::vreSlug, true);
    } else if (Utils::startupState == S::Collab && !Utils::collabVRESlug.empty() && !Utils::collabFPRSlug.empty()) {
        OnCollabIntentReceive(Utils::collabVRESlug, Utils::collabFPRSlug);
    } else if (Utils::startupState == S::DeeplinkLiveStream && !Utils::lsSessionCode.empty()) {
        OnIntentReceive_LS(Utils::lsSessionCode, true);
    } else if (Utils::startupState == S::Livestream && !Utils::lsSessionCode.empty()) {
        // This path sends no join request of its own, because `deeplinked` is false below;
        // reaching the room is left to the collaboration manager, which is told to connect.
        collab::VRCollabNetworkManager::instance().autoConnect = true;
        OnIntentReceive_LS(Utils::lsSessionCode, false);
    }
}

void StandaloneViewMaster::OnDestroy() {
    // Requests still under way are aborted, since the coroutines waiting for them have nothing
    // left to fill.
    for (auto& request : requests_) {
        if (request) request->Abort();
    }
    requests_.clear();
}

// ---- entry points ---------------------------------------------------------

void StandaloneViewMaster::OnHttpIntentReceive_VreSlug(std::string slug) { VreEntry(slug, "http"); }
void StandaloneViewMaster::OnSchemeIntentReceive_VreSlug(std::string slug) { VreEntry(slug, "scheme"); }
void StandaloneViewMaster::OnHttpIntentReceive_LSCode(std::string code) { LsEntry(code, "http"); }
void StandaloneViewMaster::OnSchemeIntentReceive_LSCode(std::string code) { LsEntry(code, "scheme"); }
// Goes straight to the request, without the allowDeeplinks test and the analytics event of the
// http and scheme entries.
void StandaloneViewMaster::OnIntentReceive_VreSlug(std::string slug) { StartGetVRE(slug, true); }

void StandaloneViewMaster::Track(const std::string& name, const char* label) {
    // An intent can arrive before Start has set segmentAnalytics; the shared instance is used
    // until then.
    analytics::SegmentIOMaster* tracker = segmentAnalytics ? segmentAnalytics.get()
                                                           : &analytics::SegmentIOMaster::getInstance();
    if (!tracker || name.empty()) return;
    analytics::Segmentio::Model::Properties properties;
    properties.Put("category", "Deeplink").Put("label", label).Put("value", 0);
    tracker->track(name, properties, true);
}

void StandaloneViewMaster::VreEntry(const std::string& slug, const char* label) {
    if (!Utils::allowDeeplinks) return;
    // Tracked before the request, so a link is counted even if StartGetVRE drops it because
    // another experience is being parsed.
    Track(slug, label);
    StartGetVRE(slug, true);
}

void StandaloneViewMaster::LsEntry(const std::string& text, const char* label) {
    if (!Utils::allowDeeplinks) return;
    // The "LS:" prefix keeps session codes apart from experience slugs, which are tracked under
    // their bare name.
    Track("LS:" + text, label);
    const std::vector<std::string> pieces = Utils::SplitLiveSessionText(text);
    if (pieces.empty()) return;
    // With two or more pieces the first is the code and the second the display name; further ones
    // are ignored. The name comes from a link, so it passes through CleanDisplayName before it is
    // stored. Without preferences only the code in memory is set.
    if (pieces.size() >= 2) {
        Utils::lsSessionCode = pieces[0];
        if (platform::Preferences* prefs = platform::Services::Current().preferences) {
            prefs->SetString(Utils::kLsNameKey, Utils::CleanDisplayName(pieces[1]));
            prefs->SetString(Utils::kLsSessionCodeKey, pieces[0]);
        }
    } else {
        Utils::lsSessionCode = text;
    }
    OnIntentReceive_LS(pieces[0], true);
}

void StandaloneViewMaster::CheckIsCollabMode() {
    if (binding::BindingServiceClientV2* client = bsc.get()) client->StartCheckIsCollab();
}

// ---- the experience ---------------------------------------------------------

void StandaloneViewMaster::StartGetVRE(const std::string& slug, bool isDeeplinked) {
    // Calls made while an answer is being parsed are dropped. The state is set before the
    // coroutine starts, so a second call in the same frame is caught too. GetVREV2 returns to
    // STARTUP when it has nothing to show, which lets the next call through.
    if (viewState_ == StdlViewState::VRE_PARSING) return;
    viewState_ = StdlViewState::VRE_PARSING;
    StartCoroutine(GetVREV2(slug, isDeeplinked), "GetVREV2");
}

bool StandaloneViewMaster::SendTracked(const std::shared_ptr<HttpRequest>& request) {
    platform::HttpClient* http = platform::Services::Current().http;
    // False means that nothing was sent, and the caller must not wait for the request then.
    if (!http) return false;
    // Finished requests are cleared out on each send, so the list holds little more than what
    // OnDestroy would have to abort.
    std::erase_if(requests_, [](const auto& r) { return !r || r->isDone(); });
    requests_.push_back(request);
    http->Send(request);
    return true;
}

engine::Routine StandaloneViewMaster::EnsureServerSlug() {
    auto record = GetDeviceIdentifier();
    if (record && !record->slug.empty()) co_return;
    if (binding::BindingServiceClientV2* client = bsc.get()) client->StartCheckIsBound(true);
    // This is a fixed wait, not a wait for the answer. The slug may still be missing afterwards,
    // so callers fetch the record again and deal with an empty one.
    co_await engine::WaitForSeconds(kBoundCheckWaitSeconds);
}

// The slug is taken by value because the coroutine goes on after the caller's string may be gone.
engine::Routine StandaloneViewMaster::GetVREV2(std::string slug, bool isDeeplinked) {
    engine::Handle<StandaloneViewMaster> self(this);
    co_await EnsureServerSlug();
    if (!self) co_return;

    // Work happens on a list of its own, and `vres` is replaced only at the end, so a failed
    // request leaves the previous experience in place. The blank entry's empty slug marks "nothing
    // fetched".
    auto list = std::make_shared<VreList>(VreList{std::make_shared<content::VRE>()});
    std::shared_ptr<content::VRE> fetched = list->front();
    auto record = GetDeviceIdentifier();
    if (record && !record->slug.empty()) {
        if (!isDeeplinked) engine::Debug::Log("STANDALONE VIEW MASTER : SKIP BIND GET VRE");
        auto request = requests::ViewVre(record->slug, record->longCode, slug, !isDeeplinked);
        if (SendTracked(request)) {
            co_await request;
            if (!self) co_return;
            if (requests::IsTransportError(*request)) {
                engine::Debug::LogWarning("Error " + request->error().value_or(""));
                engine::Debug::LogWarning("Error " + request->text());
            } else if (requests::StatusHas(*request, "200") || requests::StatusHas(*request, "201")) {
                std::string error;
                // Parsed into a separate object, so a body that throws halfway never reaches the
                // list.
                auto parsed = std::make_shared<content::VRE>();
                try {
                    auto doc = ParseBody(*request, error);
                    if (!doc) throw std::runtime_error("not JSON: " + error);
                    parsed->ParseJSON(*doc);
                    // FetchDetails reads the first render of the first group without checking that
                    // the arrays exist and hold something; this test is what makes that valid.
                    const bool shown = parsed->sgs && !parsed->sgs->empty() && parsed->sgs->front() &&
                                       parsed->sgs->front()->fprs && !parsed->sgs->front()->fprs->empty();
                    if (!shown) throw std::runtime_error("the experience has no render to show");
                    (*list)[0] = parsed;
                    fetched = parsed;
                } catch (const std::exception& e) {
                    engine::Debug::LogWarning(std::string("StandaloneViewMaster:GetVREV2: ") + e.what());
                }
                if (!fetched->slug.empty()) {
                    co_await FetchDetails(fetched);
                    if (!self) co_return;
                }
            } else if (requests::StatusHas(*request, "404")) {
                engine::Debug::Log(request->text());
            }
        }
    }

    // The failures end here alike: no device slug, no HTTP client, a transport error, another
    // status or an unusable body. Going back to STARTUP lets StartGetVRE accept a new request.
    if (fetched->slug.empty()) {
        viewState_ = StdlViewState::STARTUP;
        co_return;
    }
    // Assigned first, because QueueDownloads passes this member on to the VREMaster.
    vres = list;
    QueueDownloads();
}

engine::Routine StandaloneViewMaster::FetchDetails(std::shared_ptr<content::VRE> vre) {
    engine::Handle<StandaloneViewMaster> self(this);
    const auto& first = vre->sgs->front()->fprs->front();
    // The first render speaks for the whole experience: if it already has its signed URL, no
    // details are requested for any render.
    if (!first || !first->ll_signed_url.empty()) co_return;
    // The arrays are copied, here and per group, so the loops stay valid if the originals change
    // during a wait. Their elements are shared pointers, so parsing still fills the experience's
    // own renders.
    const auto groups = *vre->sgs;
    for (const auto& group : groups) {
        if (!group || !group->fprs) continue;
        const auto renders = *group->fprs;
        for (const auto& render : renders) {
            if (!render) continue;
            // Requests run one after the other, and a render whose request fails is skipped while
            // the rest go on.
            auto request = requests::RenderDetail(render->slug);
            if (!SendTracked(request)) continue;
            co_await request;
            if (!self) co_return;
            if (requests::IsTransportError(*request)) {
                engine::Debug::LogWarning("GetVREV2:RetrieveRawSplitJpg: " + request->error().value_or(""));
                continue;
            }
            if (!requests::StatusHas(*request, "200")) continue;
            try {
                std::string error;
                auto doc = ParseBody(*request, error);
                if (!doc || !doc->is_object()) throw std::runtime_error("not a JSON object: " + error);
                // The keys are independent, so one answer may go through all three parsers. If a
                // parser throws, the later ones are skipped for this render and what the earlier
                // ones stored remains.
                if (doc->contains("ziview")) render->ParseJSONYW(*doc);
                if (doc->contains("unity_bundle")) render->ParseJSONVideo(*doc);
                if (doc->contains("markups")) render->ParseJSONMarkup(*doc);
            } catch (const std::exception& e) {
                engine::Debug::LogWarning("GetVREV2:RetrieveRawSplitJpg: " + std::string(e.what()));
            }
        }
    }
}

void StandaloneViewMaster::QueueDownloads() {
    viewer::VREMaster* vm = vreMaster.get();
    if (!vm) return;
    // The VREMaster gets the same list, not a copy. Index 0 is the experience to show, as each
    // list handed over here holds it in front.
    vm->vres = vres;
    vm->SetVREIdx(0);
    viewState_ = StdlViewState::VRE_DOWNLOADING;
    vm->QueueFPRThumbDownload();
}

void StandaloneViewMaster::OnCollabIntentReceive(const std::string& vreSlug, const std::string& fprSlug) {
    viewer::VREMaster* vm = vreMaster.get();
    if (!vm) return;
    // A running download belongs to the list that is about to be replaced, so it is stopped first.
    if (viewState_ == StdlViewState::VRE_DOWNLOADING) content::DownloadManager::instance().Abort();
    vm->vres = boundVREs ? boundVREs : std::make_shared<VreList>();
    vm->SetVREIdx(0);
    std::shared_ptr<content::VRE> found = vm->FindAndQueueCubemap(vreSlug, fprSlug, false);
    // There are three outcomes: a bound experience already loaded is shown at once, a bound one
    // not yet loaded is downloaded on its own, and an unknown one is requested from the server.
    if (found && found->isLoaded) {
        SetViewingMode();
    } else if (found) {
        vres = std::make_shared<VreList>(VreList{found});
        QueueDownloads();
    } else {
        StartGetVRE(vreSlug, false);
    }
}

void StandaloneViewMaster::SetViewingMode() {
    viewer::VREMaster* vm = vreMaster.get();
    // The collaboration's render is selected before the menu controller loads the current one; in
    // the other order the viewer would open on the wrong render. Both slugs are needed.
    if (vm && !Utils::collabVRESlug.empty() && !Utils::collabFPRSlug.empty()) {
        vm->FindAndQueueCubemap(Utils::collabVRESlug, Utils::collabFPRSlug, false);
    }
    if (StandaloneViewGuiMaster* gui = guiMaster.get()) {
        auto current = vm ? vm->CurrentVRE() : nullptr;
        gui->CallDelayedEnableFPRMode(true, current && !current->logoSlug.empty());
    }
    viewState_ = StdlViewState::VRE_VIEWING;
}

void StandaloneViewMaster::QueueCacheDelete() {
    // An empty slug means the placeholder from Awake or a list with nothing fetched, which must
    // not overwrite the file.
    if (!vres || vres->empty() || !vres->front() || vres->front()->slug.empty()) return;
    // The file remembers the experience shown last. If it holds A and B has just been downloaded,
    // A is queued for deletion, with B and the bound experiences to be kept, and the file is then
    // rewritten with B.
    const std::string path = CachePath();
    const std::shared_ptr<content::VRE> current = vres->front();
    try {
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            platform::FileRead read = platform::AtomicFile::Read(path);
            std::string error;
            // Read into a local object, so a file that fails to parse leaves cachedVre as it was.
            content::VRE leftover;
            bool parsed = false;
            if (read) {
                if (auto json = platform::JsonText::Parse(read.bytes, platform::JsonDuplicateKeys::KeepFirst, &error)) {
                    parsed = leftover.FromJson(*json, error);
                }
            } else {
                error = read.error;
            }
            if (parsed) {
                cachedVre = std::move(leftover);
                // From here on the current experience counts as bound: it lands in `keep` below,
                // and OnCollabIntentReceive can find it without asking the server.
                if (boundVREs) boundVREs->push_back(current);
                // A copy, so that the lobby entry added below stays out of the bound list.
                VreList keep = boundVREs ? *boundVREs : VreList{};
                // The keep list takes whole experiences, so the branded lobby's single render is
                // wrapped in a temporary one with a single group.
                auto lobbyHolder = std::make_shared<content::VRE>();
                auto group = std::make_shared<content::SceneGroup>();
                group->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
                auto record = GetDeviceIdentifier();
                if (record && record->brandedLobby) group->fprs->push_back(record->brandedLobby);
                lobbyHolder->sgs->push_back(group);
                keep.push_back(lobbyHolder);
                content::FPRCacheManager::instance().EnqueueVRE2Delete(cachedVre, keep, false);
            } else {
                // A damaged file names nothing to delete; it is replaced below
                // rather than failing again after every download.
                engine::Debug::LogWarning("StandaloneViewMaster:QueueCacheDelete: unreadable " + path + ": " + error);
            }
        }
        // Written last, because it replaces the file the previous experience was read from.
        // Failures are only logged, and viewing goes on.
        const auto text = platform::JsonText::Dump(current->ToJson());
        if (!text) throw std::runtime_error("the experience holds text that is not UTF-8");
        if (auto written = platform::AtomicFile::Write(path, *text); !written) throw std::runtime_error(written.error);
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("StandaloneViewMaster:QueueCacheDelete: ") + e.what());
    }
}

// ---- live sessions ----------------------------------------------------------

void StandaloneViewMaster::OnIntentReceive_LS(const std::string& code, bool deeplinked) {
    // Update has no branch for LS_WAITING and JoinLivestream does not change the state, so it
    // stays until an experience is requested or a collaboration intent arrives. Room and layout
    // upkeep carry on meanwhile.
    viewState_ = StdlViewState::LS_WAITING;
    // A session by code starts without a room; one joined from the lobby
    // keeps the room the collaboration client may have joined already.
    if (deeplinked) {
        Utils::lsRoomId.clear();
        StartCoroutine(JoinLivestream(code), "JoinLivestream");
    }
}

engine::Routine StandaloneViewMaster::JoinLivestream(std::string code) {
    engine::Handle<StandaloneViewMaster> self(this);
    co_await EnsureServerSlug();
    if (!self) co_return;
    auto record = GetDeviceIdentifier();
    // Without a device record the request still goes out, with an empty slug and long code next to
    // the session code.
    auto request = requests::JoinLivestream(record ? record->slug : std::string(),
                                            record ? record->longCode : std::string(), code);
    if (!SendTracked(request)) co_return;
    co_await request;
    if (!self) co_return;
    if (requests::IsTransportError(*request)) {
        engine::Debug::LogWarning("Error " + request->error().value_or(""));
        engine::Debug::LogWarning("Error " + request->text() + " | " + code);
        co_return;
    }
    if (requests::StatusHas(*request, "200") || requests::StatusHas(*request, "201")) {
        engine::Debug::Log("StandaloneViewMaster:JoinLivestream: success");
        std::string error;
        auto doc = ParseBody(*request, error);
        if (!doc || !doc->is_object()) {
            engine::Debug::LogWarning("StandaloneViewMaster:JoinLivestream: not a JSON object: " + error);
            co_return;
        }
        // Used for the log lines only. A missing key gives an empty text, a JSON string comes
        // without its quotes, and 42 comes as 42.
        auto text = [&](const char* key) {
            auto it = doc->find(key);
            if (it == doc->end()) return std::string();
            if (it->is_string()) return it->get<std::string>();
            // A number reads as its text; an array or object holds none.
            return it->is_structured() ? std::string() : it->dump();
        };
        auto room = doc->find("session_room_id");
        // Only a room id given as a string leads to a join; with a missing one or another type the
        // collaboration manager is left alone.
        if (room != doc->end() && room->is_string()) {
            const std::string roomId = room->get<std::string>();
            collab::VRCollabNetworkManager& net = collab::VRCollabNetworkManager::instance();
            // A live connection, or one being made, is moved to the new room; otherwise a fresh
            // one is started. connecting() alone is not enough: if the client already reports
            // Disconnected, there is nothing to move.
            if (net.connected() || (net.connecting() && net.connectionState() != collab::ClientState::Disconnected)) {
                net.SwitchRooms(roomId, Mode::COLLABORATE);
            } else {
                net.InitPhoton(roomId, "", Mode::COLLABORATE);
            }
            engine::Debug::Log("HOST: " + text("host"));
            engine::Debug::Log("SESSION_CODE: " + text("session_code"));
            engine::Debug::Log("SESSION_ROOM_ID: " + roomId);
        }
    } else if (requests::StatusHas(*request, "404")) {
        engine::Debug::Log(request->text());
    }
}

// ---- every frame --------------------------------------------------------------

void StandaloneViewMaster::Update() {
    viewer::VREMaster* vm = vreMaster.get();
    // Tested first, so the switch comes one frame after loading is noticed: one frame sets
    // VRE_DOWNLOADED, the next runs both calls. SetViewingMode then sets VRE_VIEWING, so they run
    // once per download.
    if (viewState_ == StdlViewState::VRE_DOWNLOADED) {
        SetViewingMode();
        QueueCacheDelete();
    } else if (viewState_ == StdlViewState::VRE_DOWNLOADING && vm) {
        auto first = vm->vres && !vm->vres->empty() ? vm->vres->front() : nullptr;
        // The download has stopped but the experience is not loaded, so it is queued again. While
        // it is still running neither branch applies.
        if (first && !first->isLoaded && !vm->IsDownloading()) {
            QueueDownloads();
        } else if (first && first->isLoaded) {
            viewState_ = StdlViewState::VRE_DOWNLOADED;
        }
    }
    RoomUpkeep();
    LayoutUpkeep();
}

void StandaloneViewMaster::RoomUpkeep() {
    auto record = GetDeviceIdentifier();
    // The room call needs the record's ziview and key, so it is skipped until there is a record.
    if (!record) return;
    collab::VRCollabNetworkManager::instance().KeepInRoom(record->ziview, record->ziview_api_key,
                                                          record->session_mode == kKioskMode, collabCurTimeout,
                                                          collabTimeout, engine().frameTime().deltaTime, "Disconnecting from Photon...");
}

void StandaloneViewMaster::LayoutUpkeep() {
    collab::VRCollabNetworkManager& net = collab::VRCollabNetworkManager::instance();
    using S = Utils::StartupState;
    const bool liveStart = Utils::startupState == S::Livestream || Utils::startupState == S::DeeplinkLiveStream;
    const bool collaborate = net.GetCollabMode() == Mode::COLLABORATE;
    engine::Handle<StandaloneViewMaster> self(this);
    // The navigation layout is hidden only in a collaboration whose host has joined and which
    // began as a live session with a code. Any other collaboration room shows it and closes the
    // floorplan, and outside a room it is shown too. In a room of another mode nothing is raised.
    // These events repeat every frame, so subscribers must bear repeats.
    if (net.IsZirkoHostJoined() && liveStart && !Utils::lsSessionCode.empty() && collaborate) {
        layoutSetActive.Raise(kLayoutVRENav, false);
    } else if (collaborate && net.inRoom()) {
        layoutSetActive.Raise(kLayoutVRENav, true);
        // A subscriber to the first event may have destroyed this object, and closeFloorplan is
        // one of its members.
        if (self) closeFloorplan.Raise();
    } else if (!net.inRoom()) {
        layoutSetActive.Raise(kLayoutVRENav, true);
    }
}

// ---- leaving ------------------------------------------------------------------

engine::Routine StandaloneViewMaster::Exit(float delay) {
    // A second press while the first exit is running ends here, so the fade and the scene load are
    // not started twice.
    if (isTransitioning_) co_return;
    isTransitioning_ = true;
    Utils::lsLastAutoJoinedSessionCode = Utils::lsSessionCode;
    if (delay > 0.0f) co_await engine::WaitForSeconds(delay);
    content::DownloadManager::instance().Dispose();
    if (viewer::CameraRig* rig = VR_CameraRig.get()) rig->ScreenFade(kFadeSeconds, viewer::ScreenFadeMode::FadeOut, false);
    // Waits as long as the fade takes, so that the scene changes behind a darkened view.
    co_await engine::WaitForSeconds(kFadeSeconds);
    // Runs as a routine of its own, so the flag stays set for one more second while the lobby
    // starts loading and is then released if this object still exists.
    StartCoroutine(ClearTransitionFlag(), "ClearTransitionFlag");
    engine().LoadSceneAsync(kLobbyScene);
}

engine::Routine StandaloneViewMaster::ClearTransitionFlag() {
    co_await engine::WaitForSeconds(1.0);
    isTransitioning_ = false;
}

}  // namespace standalone
