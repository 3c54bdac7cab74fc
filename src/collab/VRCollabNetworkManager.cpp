#include "collab/VRCollabNetworkManager.h"

#include <algorithm>
#include <cctype>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Handle.h"

namespace collab {

namespace {

engine::Handle<VRCollabNetworkManager>& Instance() {
    static engine::Handle<VRCollabNetworkManager> instance;
    return instance;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::shared_ptr<RoomClient>& VRCollabNetworkManager::DefaultRoomClient() {
    static std::shared_ptr<RoomClient> client;
    return client;
}

std::string& VRCollabNetworkManager::DefaultServerHost() {
    static std::string host;
    return host;
}

VRCollabNetworkManager::VRCollabNetworkManager()
    : serverHost(DefaultServerHost()), client(DefaultRoomClient()) {}

bool VRCollabNetworkManager::HasInstance() { return static_cast<bool>(Instance()); }

VRCollabNetworkManager& VRCollabNetworkManager::instance() {
    if (auto* existing = Instance().get(); existing && !existing->destroying()) return *existing;
    engine::Engine* e = engine::Engine::Current();
    engine::SceneObject& object = e->CreateObject("NetworkManager");
    auto& made = object.AddComponent<VRCollabNetworkManager>();
    return made;
}

void VRCollabNetworkManager::Awake() {
    auto* existing = Instance().get();
    if (existing && existing != this && !existing->destroying()) {
        // One client per process: a second one removes its own object.
        engine().Destroy(gameObject());
        return;
    }
    Instance() = engine::Handle<VRCollabNetworkManager>(this);
    engine().DontDestroyOnLoad(gameObject());
}

void VRCollabNetworkManager::OnDestroy() {
    if (Instance().get() == this) Instance().reset();
}

void VRCollabNetworkManager::Update() {
    if (!client) return;
    const ClientState state = client->connectionState();
    if (state != lastState_) {
        engine::Debug::Log(std::string("NetworkManager: ") + ToString(state));
        lastState_ = state;
        if (state == ClientState::ConnectedToMaster && !queuedRoomName.empty()) JoinCreateRoom(queuedRoomName);
    }
}

bool VRCollabNetworkManager::connected() const { return client && client->connected(); }
bool VRCollabNetworkManager::connecting() const { return client && client->connecting(); }
bool VRCollabNetworkManager::inRoom() const { return client && client->inRoom(); }
ClientState VRCollabNetworkManager::connectionState() const {
    return client ? client->connectionState() : ClientState::Disconnected;
}

void VRCollabNetworkManager::Disconnect() {
    if (client) client->Disconnect();
}

void VRCollabNetworkManager::InitPhoton(const std::string& roomName, const std::string& photonAppId,
                                        CollabMode mode) {
    if (client) {
        ConnectionSettings& s = client->settings();
        if (!photonAppId.empty()) s.appId = photonAppId;
        s.selfHosted = true;
        s.serverHost = serverHost;
        s.serverPort = kServerPort;
        s.udp = true;
        client->ConnectUsingSettings(gameVersion);
    }
    collabMode = mode;
    queuedRoomName = roomName;
}

void VRCollabNetworkManager::JoinCreateRoom(const std::string& roomName) {
    if (!client || !client->connected() || client->inRoom()) return;
    client->JoinOrCreateRoom(Lower(roomName));
}

void VRCollabNetworkManager::SwitchRooms(const std::string& roomName, CollabMode mode) {
    if (!inRoom() || roomName == queuedRoomName) return;
    engine::Debug::Log("VRCollabNetworkManager: Changing rooms...");
    collabMode = mode;
    queuedRoomName = roomName;
    client->LeaveRoom();
    JoinCreateRoom(queuedRoomName);
}

bool VRCollabNetworkManager::AmIPresenter() const {
    if (collabMode == CollabMode::KIOSK) return true;
    if (!inRoom()) return false;
    const PropertyTable room = client->roomProperties();
    auto it = room.find("presenter");
    if (it == room.end()) return false;
    const auto* value = std::get_if<double>(&it->second);
    return value && *value == static_cast<double>(client->localActorNumber());
}

bool VRCollabNetworkManager::IsZirkoHostJoined() const {
    // The player list comes with the room layer; until then no host is seen.
    return false;
}

void VRCollabNetworkManager::SendFPRViewMessage(const std::string& vreSlug, const std::string& fprSlug,
                                                viewer::ViewType viewType) {
    if (!connected() || !inRoom()) return;
    client->SetLocalPlayerProperties({{"vre_viewing", vreSlug}, {"fpr_viewing", fprSlug}}, false);
    if (AmIPresenter()) {
        client->SetRoomProperties({{"cur_fpr", fprSlug},
                                   {"cur_vre", vreSlug},
                                   {"nav_method", std::string(viewer::ViewTypeNavMethod(viewType))}},
                                  false);
    }
}

void VRCollabNetworkManager::SendHeadTrackerMessage(bool status) {
    if (!connected() || !inRoom()) return;
    client->RaiseEvent(kHeadsetStatusEvent, {{"headsetstatus", status}},
                       static_cast<std::uint8_t>(AmIPresenter() ? 0 : 1));
}

}  // namespace collab
