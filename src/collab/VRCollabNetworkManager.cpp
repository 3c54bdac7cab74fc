/*
 * Keeps one collaboration client for the process and steers it through connecting, joining,
 * switching and losing rooms. InitPhoton and SwitchRooms store the wanted room in queuedRoomName.
 * Update then pumps the RoomClient through Service, which delivers its notices back to this class,
 * and OnConnectedToMaster joins the queued room. OnJoinedRoom records the room name in
 * StandaloneViewUtils::lsRoomId, which CheckReconnection needs to find its way back after a loss.
 * The loops of a join and the reconnect routine carry a generation number, so one left over from
 * an earlier start ends itself.
 */
#include "collab/VRCollabNetworkManager.h"

#include "collab/DirIndicatorTemplates.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "standalone/StandaloneViewUtils.h"
#include "ui/VR_Gui_Toaster.h"

namespace collab {

using standalone::StandaloneViewUtils;

namespace {

// Built on first use, as a function-local static. Callers test destroying() as well as null,
// because the handle can still lead to a manager that is on its way out.
engine::Handle<VRCollabNetworkManager>& Instance() {
    static engine::Handle<VRCollabNetworkManager> instance;
    return instance;
}

// Room names are lower-cased by ASCII letter only: locale rules and
// per-byte lowering of UTF-8 would change other characters.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

std::shared_ptr<RoomClient>& VRCollabNetworkManager::DefaultRoomClient() {
    static std::shared_ptr<RoomClient> c;
    return c;
}
std::string& VRCollabNetworkManager::DefaultServerHost() {
    static std::string host;
    return host;
}
int& VRCollabNetworkManager::DefaultServerPort() {
    static int port = 5055;
    return port;
}

// Host, port and client are taken from the defaults at this moment. Changing a default later does
// not reach a manager that already exists, so the app has to fill them in before the first
// instance() call.
VRCollabNetworkManager::VRCollabNetworkManager()
    : serverHost(DefaultServerHost()), serverPort(DefaultServerPort()), client(DefaultRoomClient()) {
    dirIndicatorAnchorPrefab = kDirIndicatorAnchorTemplate;
    toast = [](const std::string& text) { ui::VR_Gui_Toaster::instance().Toast(text, ""); };
    track = [](const std::string& event) { engine::Debug::Log("usage event: " + event); };
}

bool VRCollabNetworkManager::HasInstance() { return static_cast<bool>(Instance()); }
void VRCollabNetworkManager::ResetForTests() { Instance().reset(); }

VRCollabNetworkManager& VRCollabNetworkManager::instance() {
    // A manager that is being destroyed counts as absent, here and in Awake, so a replacement can
    // be made and registered before the old one is gone.
    if (auto* existing = Instance().get(); existing && !existing->destroying()) return *existing;
    engine::SceneObject& object = engine::Engine::Current()->CreateObject("NetworkManager");
    return object.AddComponent<VRCollabNetworkManager>();
}

void VRCollabNetworkManager::Awake() {
    auto* existing = Instance().get();
    if (existing && existing != this && !existing->destroying()) {
        // One client per process: a second one removes its own object.
        engine().DestroyImmediate(gameObject());
        // Nothing may touch this object after DestroyImmediate, so leave at once and skip the
        // registration below.
        return;
    }
    Instance() = engine::Handle<VRCollabNetworkManager>(this);
    engine().DontDestroyOnLoad(gameObject());
}

void VRCollabNetworkManager::OnDestroy() {
    // A rejected duplicate also comes through here. The comparison keeps its destruction from
    // clearing the handle of the manager that stays registered.
    if (Instance().get() == this) Instance().reset();
}

void VRCollabNetworkManager::FindPartners() {
    sceneHost = engine::Handle<ICollabSceneHost>(engine().FindObjectOfType<ICollabSceneHost>());
    VR_CameraRig = engine::Handle<ICollabHead>(engine().FindObjectOfType<ICollabHead>());
    layoutSentinelMaster = engine::Handle<ICollabLayouts>(engine().FindObjectOfType<ICollabLayouts>());
    audspotEvaluator = engine::Handle<ICollabAudio>(engine().FindObjectOfType<ICollabAudio>());
    spotlight = engine::Handle<ICollabSpotlight>(engine().FindObjectOfType<ICollabSpotlight>());
    panels = engine::Handle<ICollabPanels>(engine().FindObjectOfType<ICollabPanels>());
    markupEvaluator = engine::Handle<ICollabMarkups>(engine().FindObjectOfType<ICollabMarkups>());
}

void VRCollabNetworkManager::Start() {
    FindPartners();
    // With an empty room name this only connects: OnConnectedToMaster finds nothing queued and
    // joins no room. The empty app id leaves the one in the client's settings as it is.
    if (autoStart) InitPhoton("", "", CollabMode::COLLABORATE);
    if (client && !client->HasEventHandlers())
        client->AddEventHandler([this](std::uint8_t code, const PropertyTable* content, int sender) {
            OnEventHandler(code, content, sender);
        });
    prevRot = engine::Quat::Identity();
    playerDirIndicators.clear();
    startDone_ = true;
}

void VRCollabNetworkManager::OnSceneLoaded(int sceneIndex) {
    // Ends a running DelayedReconnect at its next turn, so going back to scene 0 stops the
    // retries.
    if (sceneIndex == 0) delayedReconnectExitFlag = true;
    FindPartners();
    // The indicator objects went with the old scene.
    playerDirIndicators.clear();
    if (collabMode == CollabMode::COLLABORATE && inRoom())
        if (auto presenter = RoomPresenter()) AddPresenterIndicator(*presenter);
    // Back to the "allowed" state of a fresh scene. ApplyStandingProperties acts only on a
    // difference from these values, so a room that forbids navigation is applied again to the new
    // scene's layouts.
    prevAllowVreNav = true;
    prevAllowFprNav = true;
}

bool VRCollabNetworkManager::connected() const { return client && client->connected(); }
bool VRCollabNetworkManager::connecting() const { return client && client->connecting(); }
bool VRCollabNetworkManager::inRoom() const { return client && client->inRoom(); }
ClientState VRCollabNetworkManager::connectionState() const {
    return client ? client->connectionState() : ClientState::Disconnected;
}
// The countdown runs only while connected with no room named. With period 5 and a deltaTime of
// 0.5, ten frames bring it to exactly 0, which is not below zero, and the eleventh frame
// disconnects.
void VRCollabNetworkManager::KeepInRoom(const std::string& room, const std::string& apiKey, bool kiosk,
                                        float& countdown, float period, float deltaTime, const std::string& leaving) {
    if (!room.empty()) {
        // While a connection is being made nothing is started, since a second InitPhoton would
        // restart it every frame. SwitchRooms can be called each frame because it ignores the room
        // already queued.
        if (connected() || (connecting() && connectionState() != ClientState::Disconnected)) {
            if (connected()) SwitchRooms(room, kiosk ? CollabMode::KIOSK : CollabMode::COLLABORATE);
        } else if (kiosk) {
            InitPhoton(room, apiKey, CollabMode::KIOSK);
        }
        countdown = period;
    } else if (connected()) {
        countdown -= deltaTime;
        if (countdown < 0.0f) {
            countdown = period;
            engine::Debug::Log(leaving);
            Disconnect();
        }
    }
}

void VRCollabNetworkManager::Disconnect() {
    if (auto* p_ = client.get()) p_->Disconnect();
}

// Mode and queued room are stored even without a client, and after the connect call. That order
// works because notices arrive later, through Service in Update, so OnConnectedToMaster sees the
// new room name.
void VRCollabNetworkManager::InitPhoton(const std::string& roomName, const std::string& photonAppId,
                                        CollabMode mode) {
    if (client) {
        ConnectionSettings& s = client->settings();
        // An empty id means "keep the present one"; DelayedReconnect relies on this when it passes
        // "".
        if (!photonAppId.empty()) s.appId = photonAppId;
        s.selfHosted = true;
        s.serverHost = serverHost;
        s.serverPort = serverPort;
        s.udp = true;
        client->ConnectUsingSettings(gameVersion);
    }
    collabMode = mode;
    queuedRoomName = roomName;
}

void VRCollabNetworkManager::JoinCreateRoom() { JoinCreateRoom(queuedRoomName); }

void VRCollabNetworkManager::JoinCreateRoom(const std::string& roomname) {
    // These tests make repeated calls harmless: a late RetryJoin or a second request does nothing
    // once the client is in a room or has lost its connection.
    if (!client || !client->connected() || client->inRoom() || roomname.empty()) return;
    // Set before the join, so the name and mode are already in place when the client enters the
    // room.
    SetPlayerProperties();
    client->JoinOrCreateRoom(Lower(roomname));
}

void VRCollabNetworkManager::SwitchRooms(const std::string& roomName, CollabMode mode) {
    // A call for the queued room returns before the mode is stored, so the mode cannot be changed
    // without also changing the room.
    if (!inRoom() || roomName == queuedRoomName) return;
    engine::Debug::Log("VRCollabNetworkManager: Changing rooms...");
    collabMode = mode;
    queuedRoomName = roomName;
    ClearDirIndicators();
    client->LeaveRoom();
    // The room layer refuses a join while leaving; OnConnectedToMaster then
    // joins the queued room, so only one of the two goes through.
    JoinCreateRoom(queuedRoomName);
}

void VRCollabNetworkManager::Track(const std::string& event) {
    // Calling an empty std::function throws, so a sink that was cleared is skipped.
    if (track) track(event);
}
void VRCollabNetworkManager::Toast(const std::string& text) {
    if (toast) toast(text);
}

void VRCollabNetworkManager::OnConnectedToMaster() {
    if (!queuedRoomName.empty()) JoinCreateRoom(queuedRoomName);
}

void VRCollabNetworkManager::OnJoinedRoom() {
    if (collabMode == CollabMode::KIOSK) {
        // A kiosk client obeys no room events, so a handler left from an earlier collaborate
        // session is taken off.
        client->ClearEventHandlers();
    } else if (!client->HasEventHandlers()) {
        client->AddEventHandler([this](std::uint8_t code, const PropertyTable* content, int sender) {
            OnEventHandler(code, content, sender);
        });
    }
    // From here on CheckReconnection has a room to return to. The name is kept on a disconnect,
    // since clearing it would stop the retries.
    StandaloneViewUtils::lsRoomId = client->roomName();
    client->SetReceivingGroup(2, true);
    // Covers a SetPlayerProperties that failed before it sent a name; a name already present is
    // not replaced.
    if (!client->localPlayer().properties.find_value("display_name"))
        client->SetLocalPlayerProperties({{"display_name", "Unnamed"}}, true);
    playerDirIndicators.clear();
    if (collabMode == CollabMode::COLLABORATE)
        if (auto presenter = RoomPresenter()) AddPresenterIndicator(*presenter);
    // Each join has its own loops; a loop of an earlier join ends at its next turn.
    const std::uint64_t generation = ++joinGeneration_;
    StartCoroutine(RotationUpdateLoop(generation), "RotationUpdateLoop");
    StartCoroutine(LowBatteryUpdateLoop(generation), "LowBatteryUpdateLoop");
}

engine::Routine VRCollabNetworkManager::RetryJoin() {
    co_await engine::WaitForSeconds(5.0);
    // Reads queuedRoomName after the wait, so if the room was switched in those five seconds the
    // new one is tried and not the one that failed.
    JoinCreateRoom();
}

void VRCollabNetworkManager::OnPhotonJoinRoomFailed(const std::string&) {
    Track("VRCollabNetworkManager:OnPhotonJoinRoomFailed");
    StartCoroutine(RetryJoin(), "RetryJoin");
}

void VRCollabNetworkManager::OnDisconnectedFromPhoton() {
    ClearDirIndicators();
    // Forgets what the host was showing, so the first scene followed after a new connection is not
    // announced as a change of project.
    StandaloneViewUtils::collabVRESlug.clear();
    StandaloneViewUtils::collabFPRSlug.clear();
}

void VRCollabNetworkManager::OnConnectionFail(DisconnectCause cause) {
    engine::Debug::LogWarning(std::string("VRCollabNetworkManager:OnConnectionFail ") + ToString(cause));
    Track(std::string("VRCollabNetworkManager:OnConnectionFail: ") + ToString(cause));
}

void VRCollabNetworkManager::OnFailedToConnectToPhoton(DisconnectCause cause) {
    engine::Debug::LogWarning(std::string("VRCollabNetworkManager:OnFailedToConnectToPhoton ") + ToString(cause));
    Track(std::string("VRCollabNetworkManager:OnFailedToConnectToPhoton: ") + ToString(cause));
}

void VRCollabNetworkManager::OnPhotonMaxCccuReached() { Track("VRCollabNetworkManager:OnPhotonMaxCccuReached"); }

void VRCollabNetworkManager::Update() {
    if (auto* p_ = client.get()) p_->Service(*this);  // notices and events, in order, on the main loop
    // Tested after Service, because the notices it delivers run code of this class; only the
    // registered manager may write the process-wide flags below.
    if (!Instance() || Instance().get() != this) return;
    const std::string state = ToString(connectionState());
    if (state != oldConnectionState) {
        engine::Debug::Log("NetworkManager: " + state);
        oldConnectionState = state;
    }
    ApplyStandingProperties();
    CheckReconnection();
}

void VRCollabNetworkManager::CheckReconnection() {
    // Needs the viewer scene, a remembered room and autoConnect. isReconnecting is cleared only
    // when one of these conditions fails, so once the ten tries are used up no new series starts
    // from here while the client stays offline.
    const bool wanted = autoConnect && InViewer() && !StandaloneViewUtils::lsRoomId.empty() &&
                        !connected() && !inRoom();
    if (wanted) {
        if (!isReconnecting) {
            delayedReconnectExitFlag = false;
            StartReconnect();
        }
    } else {
        isReconnecting = false;
    }
}

// Callers must test isReconnecting first. Calling this during a running series would raise the
// generation and end that routine, while the new one would return at its own first test.
void VRCollabNetworkManager::StartReconnect() {
    StartCoroutine(DelayedReconnect(++reconnectGeneration_), "DelayedReconnect");
}

engine::Routine VRCollabNetworkManager::DelayedReconnect(std::uint64_t generation) {
    if (isReconnecting) co_return;
    isReconnecting = true;
    engine::Debug::Log("DelayedReconnect");
    co_await engine::WaitForSeconds(1.0);
    // The first try comes after 1 second and the others 1.5 seconds apart, so the tenth is made
    // about 14.5 seconds after the start.
    for (int count = 10; count > 0; --count) {
        // A newer routine (after the frame step let one start) takes over.
        if (generation != reconnectGeneration_) co_return;
        // Tested before each try, as the connection may have come back, or the user left, during
        // the wait.
        if (delayedReconnectExitFlag || connected() || StandaloneViewUtils::lsRoomId.empty()) co_return;
        engine::Debug::Log("DelayedReconnect RETRY " + std::to_string(count));
        InitPhoton(StandaloneViewUtils::lsRoomId, "", CollabMode::COLLABORATE);
        co_await engine::WaitForSeconds(1.5);
    }
}

void VRCollabNetworkManager::OnApplicationPause(bool paused) {
    if (paused) {
        prevConnected = connected() || inRoom();
        if (prevConnected)
            engine::Debug::Log(std::string("VRCollabNetworkManager: paused, connected ") +
                               (connected() ? "true" : "false") + ", in room " + (inRoom() ? "true" : "false"));
        return;
    }
    // Does not ask for autoConnect or the viewer scene, unlike CheckReconnection. If the
    // connection survived the pause, the routine sees connected() after its first wait and ends
    // without a retry.
    if (prevConnected && collabMode == CollabMode::COLLABORATE) {
        delayedReconnectExitFlag = false;
        if (!isReconnecting) StartReconnect();
    }
}

void VRCollabNetworkManager::ClearDirIndicators() {
    // Only destroys here and empties the map afterwards, so the iteration stays valid. An anchor
    // that is already gone gives null and is skipped.
    for (auto& [actor, entry] : playerDirIndicators)
        if (auto* anchor = entry.dirIndicatorAnchor.get()) engine().Destroy(*anchor);
    playerDirIndicators.clear();
}

void VRCollabNetworkManager::AddPresenterIndicator(int actor) {
    if (!client) return;
    for (const auto& player : client->playerList()) {
        if (player.actorNumber == actor) {
            // emplace keeps an existing record for the same actor. An actor who is not in the
            // player list gets no record, so callers must not assume one exists.
            playerDirIndicators.emplace(actor, PlayerDirIndicator(player));
            return;
        }
    }
}

void VRCollabNetworkManager::CloseCollabPanels() {
    ICollabPanels* p = panels.get();
    if (!p) return;
    if (p->FloorplanIsOpen()) p->CloseFloorplan();
    if (p->SpotPanelOpen("text")) p->CloseSpotPanel("text");
    if (p->SpotPanelOpen("imageasset")) p->CloseSpotPanel("imageasset");
    // The handle is read again for each of these steps, so they do not use the pointer fetched
    // before the other panels were closed.
    if (auto* p_ = panels.get(); p_ && p_->TextMarkupPanelOpen()) p_->CloseTextMarkupPanel();
    if (auto* p_ = panels.get(); p_ && p_->SceneGroupsOpen()) p_->SceneGroupsClosePressed();
}

std::optional<int> VRCollabNetworkManager::RoomPresenter() const {
    if (!inRoom()) return std::nullopt;
    // Held in a local because v points into it; the table has to outlive every read through v.
    const PropertyTable room = client->roomProperties();
    const PropertyValue* v = room.find_value("presenter");
    if (!v) return std::nullopt;
    // The limits are exclusive because the cast cuts toward zero: -2147483648.5 still becomes the
    // lowest int, while 2147483648 would not fit.
    auto n = v->number();
    // A NaN or out-of-range number converts to nothing, not to garbage.
    if (!n || !std::isfinite(*n) || *n <= -2147483649.0 || *n >= 2147483648.0) return std::nullopt;
    return static_cast<int>(*n);
}

bool VRCollabNetworkManager::AmIPresenter() const {
    // A kiosk leads its own view, so it counts as presenter even outside a room.
    if (collabMode == CollabMode::KIOSK) return true;
    if (!inRoom()) return false;
    const PropertyTable room = client->roomProperties();
    const PropertyValue* v = room.find_value("presenter");
    if (!v) return false;
    auto n = v->number();
    // Compared as doubles, without cutting: a presenter of 3 matches actor 3, but 3.5 matches
    // nobody.
    return n && *n == static_cast<double>(client->localActorNumber());
}

bool VRCollabNetworkManager::RoomBool(const char* key) const {
    if (collabMode == CollabMode::KIOSK || !inRoom()) return false;
    const PropertyTable room = client->roomProperties();
    const PropertyValue* v = room.find_value(key);
    // A missing key, a value of another kind and a plain false all read as "not allowed".
    return v && v->boolean() && *v->boolean();
}

bool VRCollabNetworkManager::ParticipantAudioEnabled() const { return RoomBool("participant_audio_enabled"); }
bool VRCollabNetworkManager::ParticipantFloorplanEnabled() const { return RoomBool("participant_floorplan_enabled"); }
bool VRCollabNetworkManager::ParticipantAnnotationEnabled() const {
    return RoomBool("participant_annotation_enabled");
}

bool VRCollabNetworkManager::IsZirkoHostJoined() const {
    if (!inRoom()) return false;
    for (const auto& p : client->otherPlayers()) {
        const PropertyValue* mode = p.properties.find_value("mode");
        if (mode && mode->text() && *mode->text() == "ziview_mode_host") return true;
    }
    return false;
}

}  // namespace collab
