#pragma once
// The process-wide collaboration client on its kept object "NetworkManager":
// connection, rooms and reconnection; the player and room properties and the
// process-wide flags they steer; the events sent and obeyed; the presenter's
// direction indicator records. The room transport is a RoomClient given by
// the app (or a test); without one the client reads as disconnected.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "collab/CollabPartners.h"
#include "collab/PlayerDirIndicator.h"
#include "collab/RoomClient.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "viewer/ViewType.h"

namespace collab {

class VRCollabNetworkManager : public engine::Component, public platform::RoomNotices {
public:
    enum class CollabMode : std::int32_t { COLLABORATE = 0, KIOSK = 1 };

    std::string TypeName() const override { return "VRCollabNetworkManager"; }

    static constexpr std::uint8_t kHeadsetStatusEvent = 30;

    static VRCollabNetworkManager& instance();
    static bool HasInstance();
    // The realtime client every new instance takes, and the collaboration
    // server's host and port; deployment settings the app fills.
    static std::shared_ptr<RoomClient>& DefaultRoomClient();
    static std::string& DefaultServerHost();
    static int& DefaultServerPort();

    VRCollabNetworkManager();

    // Connection and rooms.
    void InitPhoton(const std::string& roomName, const std::string& photonAppId, CollabMode mode);
    void SwitchRooms(const std::string& roomName, CollabMode mode);
    void JoinCreateRoom();
    void JoinCreateRoom(const std::string& roomname);
    bool connected() const;
    bool connecting() const;
    bool inRoom() const;
    ClientState connectionState() const;
    void Disconnect();
    // Keeps the client in step with a device record's room, once a frame: moves a
    // connected client into `room` (kiosk or collaborate), connects a disconnected
    // one in kiosk mode, and once no room is named disconnects when `countdown`
    // (seconds, reset to `period` while a room is named) has run out, logging `leaving`.
    void KeepInRoom(const std::string& room, const std::string& apiKey, bool kiosk, float& countdown, float period,
                    float deltaTime, const std::string& leaving);
    CollabMode GetCollabMode() const { return collabMode; }

    // Presenter queries.
    bool AmIPresenter() const;
    bool ParticipantAudioEnabled() const;
    bool ParticipantFloorplanEnabled() const;
    bool ParticipantAnnotationEnabled() const;
    bool IsZirkoHostJoined() const;
    void CloseCollabPanels();

    // Properties.
    void SetPlayerProperties();
    void SendFPRViewMessage(const std::string& vreSlug, const std::string& fprSlug, viewer::ViewType viewType);
    void SendBatteryLevel();
    void HandleChangedParticipantAudioEnabled(bool participantAudioEnabled);

    // Events.
    void SendRotMessage();
    void SendHeadTrackerMessage(bool status);
    enum class PlaybackMode { PLAY = 0, PAUSE = 1, STOP = 2 };
    void SendAudspotPlayMessage(const std::string& id, PlaybackMode mode);
    void SendFloorplanMessage(bool isOpen);
    void SendImagespotMessage(const std::string& id, const std::string& instanceId, bool isOpen);
    void SendTextspotMessage(const std::string& id, const std::string& instanceId, bool isOpen);
    void SendVideospotMessage(const std::string& id, const std::string& instanceId, bool isOpen);
    void SendTextMarkupMessage(const std::string& id, bool isOpen);
    void OnEventHandler(std::uint8_t eventCode, const PropertyTable* content, int senderId);

    // Notices of the realtime client.
    void OnConnectedToMaster() override;
    void OnJoinedRoom() override;
    void OnPhotonJoinRoomFailed(const std::string& codeAndMsg) override;
    void OnPhotonPlayerConnected(const RoomPlayer& player) override;
    void OnPhotonPlayerDisconnected(const RoomPlayer& player) override;
    void OnPhotonCustomRoomPropertiesChanged(const PropertyTable& table) override;
    void OnDisconnectedFromPhoton() override;
    void OnConnectionFail(DisconnectCause cause) override;
    void OnFailedToConnectToPhoton(DisconnectCause cause) override;
    void OnPhotonMaxCccuReached() override;

    // Direction indicators.
    void ClearDirIndicators();
    void AddPresenterIndicator(int actor);

    // Fields.
    std::string gameVersion = "0.1.21";
    float updateFrequency = 0.1f;
    bool autoStart = false;
    float idleDelay = 0;
    float idleTriggerDelay = 50;
    std::string buildVersion;
    std::string queuedRoomName;
    std::string oldConnectionState;
    engine::Quaternion prevRot = engine::Quat::Identity();
    bool prevAllowVreNav = true;
    bool prevAllowFprNav = true;
    bool isStateDirty = false;
    bool hudEnabled = true;
    bool amPresenter = false;
    int presenterId = -1;
    std::string dirIndicatorAnchorPrefab;
    std::map<int, PlayerDirIndicator> playerDirIndicators;
    CollabMode collabMode = CollabMode::COLLABORATE;
    bool delayedReconnectExitFlag = false;
    bool isReconnecting = false;
    bool autoConnect = false;
    bool prevConnected = false;
    std::string serverHost;
    int serverPort = 0;
    std::shared_ptr<RoomClient> client;
    // The fixed label of head-direction events.
    std::string senderName = "participant";

    // Where toasts and usage events go (the toaster and the tracker by default).
    std::function<void(const std::string&)> toast;
    std::function<void(const std::string&)> track;

    engine::Handle<ICollabSceneHost> sceneHost;
    engine::Handle<ICollabHead> VR_CameraRig;
    engine::Handle<ICollabLayouts> layoutSentinelMaster;
    engine::Handle<ICollabAudio> audspotEvaluator;
    engine::Handle<ICollabSpotlight> spotlight;
    engine::Handle<ICollabPanels> panels;
    engine::Handle<ICollabMarkups> markupEvaluator;

    // Test hook: forget the process-wide instance.
    static void ResetForTests();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnSceneLoaded(int sceneIndex) override;

private:
    void FindPartners();
    void ApplyStandingProperties();
    void CheckReconnection();
    engine::Routine DelayedReconnect(std::uint64_t generation);
    engine::Routine RotationUpdateLoop(std::uint64_t generation);
    engine::Routine LowBatteryUpdateLoop(std::uint64_t generation);
    engine::Routine RetryJoin();
    void StartReconnect();
    void ShowFollowerState(bool following);
    void FollowNavigation(std::string vre, const std::string& fpr, const std::string& navMethod);
    void Raise(std::uint8_t code, const PropertyTable& content);
    void Toast(const std::string& text);
    void Track(const std::string& event);
    std::optional<int> RoomPresenter() const;
    bool RoomBool(const char* key) const;
    bool IsPresenterSender(int sender) const { return sender == presenterId; }
    // The viewer scene's host is present.
    bool InViewer() const {
        ICollabSceneHost* host = sceneHost.get();
        return host && host->IsViewer();
    }

    std::uint64_t joinGeneration_ = 0;
    std::uint64_t reconnectGeneration_ = 0;
    bool startDone_ = false;
};

}  // namespace collab
