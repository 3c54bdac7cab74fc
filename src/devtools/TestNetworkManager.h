#pragma once
// Tries out the realtime room layer on its own: connects, offers buttons to
// create or join test rooms, sends its tracked object's rotation to the
// room's master client twice a second once in a room, and logs what it
// receives. Its event handler goes when the component does.
#include <memory>
#include <string>

#include "devtools/DevGui.h"
#include "devtools/SampleRoomService.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace devtools {

class TestNetworkManager : public DevGuiClient {
public:
    std::string TypeName() const override { return "TestNetworkManager"; }

    static constexpr const char* kSenderLabel = "TestNetworkManager";
    static constexpr const char* kChatSenderLabel = "TestNetworkChat";
    static constexpr const char* kClientName = "TestClient";

    engine::Handle<engine::SceneObject> trackedObject;
    // The room layer, given by whoever places the component.
    std::shared_ptr<SampleRoomService> rooms;
    std::string region = "us";

    void SendRotMessage();
    void SendPosMessage();
    void SendChatMessage();
    void OnEventHandler(const SampleEvent& event);
    engine::Routine positionUpdateLoop();

    void OnGUI(DevGui& gui) override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Send(const std::string& message, const char* sender);
    void OnConnected();
    void OnRoomListUpdated();
    void OnJoinedRoom();
    std::optional<engine::EventToken> handler_;
};

}  // namespace devtools
