#pragma once
// The sample room client's service over the project's room layer (the MQTT
// client, or the in-process hub in tests). The layer knows one self-hosted
// broker and rooms by name only: the region and the room options are not
// its to choose, it keeps no list of other rooms (a random join is refused),
// and events go to the other players of the room, so "All" also hands the
// event to this client's own handlers.
#include <memory>
#include <string>

#include "devtools/SampleRoomService.h"

namespace devtools {

class RoomLayerSampleService final : public SampleRoomService, private collab::RoomNotices {
public:
    RoomLayerSampleService(std::shared_ptr<collab::RoomClient> client, std::string host, int port);

    collab::RoomClient& client() override { return *client_; }
    bool ConnectToRegion(const std::string& region, const std::string& appVersion) override;
    bool CreateRoom(const std::string& name, const SampleRoomOptions& options) override;
    bool JoinRoom(const std::string& name) override;
    bool JoinRandomRoom() override;
    std::vector<std::string> RoomDescriptions() const override;
    std::vector<std::string> PlayerDescriptions() const override;
    std::string localPlayerName() const override;
    void SetLocalPlayerName(const std::string& name) override;
    bool RaiseEvent(std::uint8_t code, const collab::PropertyTable& content, bool reliable,
                    ReceiverGroup receivers) override;
    engine::EventToken AddEventHandler(EventHandler handler) override;
    void RemoveEventHandler(engine::EventToken token) override;
    void Service() override;

    // The handed-on form of a received event.
    static SampleEvent ToSampleEvent(std::uint8_t code, const collab::PropertyTable* content, int sender);

private:
    void OnConnectedToMaster() override;
    void OnJoinedRoom() override;
    void OnPhotonPlayerDisconnected(const collab::RoomPlayer& player) override;

    std::shared_ptr<collab::RoomClient> client_;
    std::string host_;
    int port_;
    // Shared with the client's handler, which may outlive this service.
    std::shared_ptr<engine::Event<const SampleEvent&>> events_ = std::make_shared<engine::Event<const SampleEvent&>>();
};

}  // namespace devtools
