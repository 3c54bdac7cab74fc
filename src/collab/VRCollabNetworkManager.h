#pragma once
// The process-wide collaboration client. This first form carries what the
// lobby and the catalogue use: the instance on its kept object
// "NetworkManager", the connect call, room switching, the connection queries,
// and the two reports the viewer sends (the render shown, the headset status).
// The room transport is a RoomClient given by the app (or a test); without
// one the client reads as disconnected and sends nothing.
#include <memory>
#include <string>

#include "collab/RoomClient.h"
#include "engine/Component.h"
#include "viewer/ViewType.h"

namespace collab {

class VRCollabNetworkManager : public engine::Component {
public:
    enum class CollabMode : std::int32_t { COLLABORATE = 0, KIOSK = 1 };

    static constexpr int kServerPort = 5055;
    static constexpr std::uint8_t kHeadsetStatusEvent = 30;

    // The client of the process; made with its kept object "NetworkManager"
    // when there is none. Main thread.
    static VRCollabNetworkManager& instance();
    static bool HasInstance();

    // The realtime client every new instance takes, and the collaboration
    // server's host; deployment settings the app fills.
    static std::shared_ptr<RoomClient>& DefaultRoomClient();
    static std::string& DefaultServerHost();

    VRCollabNetworkManager();

    void InitPhoton(const std::string& roomName, const std::string& photonAppId, CollabMode mode);
    void SwitchRooms(const std::string& roomName, CollabMode mode);
    void SendFPRViewMessage(const std::string& vreSlug, const std::string& fprSlug, viewer::ViewType viewType);
    void SendHeadTrackerMessage(bool status);

    // Reports of the points of interest; each leaves only while connected and
    // in a room, this device presents and (where named) the room grants the
    // feature to participants. mode: 0 play, 1 pause (never sent), 2 stop.
    void SendAudspotPlayMessage(const std::string& id, int mode);
    void SendFloorplanMessage(bool isOpen);
    void SendImagespotMessage(const std::string& id, const std::string& instanceId, bool isOpen);
    void SendTextspotMessage(const std::string& id, const std::string& instanceId, bool isOpen);
    void SendVideospotMessage(const std::string& id, const std::string& instanceId, bool isOpen);
    void SendTextMarkupMessage(const std::string& id, bool isOpen);
    // False in KIOSK mode and outside a room; else the room's boolean property.
    bool ParticipantAudioEnabled() const;
    bool ParticipantFloorplanEnabled() const;
    bool ParticipantAnnotationEnabled() const;

    // The realtime client's own queries and its disconnect.
    bool connected() const;
    bool connecting() const;
    bool inRoom() const;
    ClientState connectionState() const;
    void Disconnect();

    // True in KIOSK mode; otherwise while in a room whose "presenter"
    // property equals the local actor number.
    bool AmIPresenter() const;
    CollabMode GetCollabMode() const { return collabMode; }
    // The session's host console is among the room's players.
    bool IsZirkoHostJoined() const;

    // Reconnect to the live-session room after a drop (the viewer switches it).
    bool autoConnect = false;

    std::string gameVersion = "0.1.21";
    std::string queuedRoomName;
    CollabMode collabMode = CollabMode::COLLABORATE;
    std::string serverHost;
    std::shared_ptr<RoomClient> client;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    // Joins the queued room when the client reaches the master server (the
    // realtime client's notice is replaced by watching its state).
    void JoinCreateRoom(const std::string& roomName);
    ClientState lastState_ = ClientState::Disconnected;
};

}  // namespace collab
