#pragma once
// The lobby's binding driver: starts binding with the lobby, turns each
// periodic binding check into the right client operation for the current
// state, asks for new pairing codes for the pairing panels, and watches the
// state every frame. On each change it updates the debug label, reports
// expired and dropped devices, updates the binding panel and, on BOUND, hands
// the record's experience list and branded lobby to the catalogue. It is
// also how other components reach the device record and the state.
#include <memory>
#include <string>

#include "binding/BindingDeviceIdentifier.h"
#include "binding/IBindingServiceClient.h"
#include "binding/LobbyNeighbours.h"
#include "binding/SeamRef.h"
#include "binding/VR_Gui_BindingPanel.h"
#include "binding/VRBH_State.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Text.h"

namespace analytics {
class SegmentIOMaster;
}

namespace binding {

class BindingHandshakeMasterV2 : public engine::Component {
public:
    // Linked on the scene object.
    SeamRef<IExperienceCatalogue> vreMaster;
    engine::Handle<VR_Gui_BindingPanel> bindingPanel;
    engine::Handle<engine::Text> txtDebugState;

    SeamRef<IBindingServiceClient> bindingServiceClient;  // on the same object, taken when created
    SeamRef<ICarousel> slideshow;                         // found at start-up
    VRBH_State prevVRBHState = VRBH_State::STARTUP;
    engine::Handle<analytics::SegmentIOMaster> segmentAnalytics;

    std::string TypeName() const override { return "BindingHandshakeMasterV2"; }

    void SetBindingServiceClient(SeamRef<IBindingServiceClient> bsc) { bindingServiceClient = std::move(bsc); }
    void StartUp();
    void InitiateBind(bool getVREsOnBound);
    void InitiateRebind();
    void ResetBindingPanel();
    void CheckIsCollabMode();
    VRBH_State GetBindingState() const;
    std::string GetShortCode() const;
    std::shared_ptr<BindingDeviceIdentifier> GetDeviceIdentifier() const;
    void DeleteAllBindings(bool copyRebind2Bind);

    // The debug line shown last (also when no label is linked).
    const std::string& debugState() const { return debugState_; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;

private:
    void HandOver(const BindingDeviceIdentifier& record);
    void Track(const std::string& eventName);
    void SetDebugLabel(std::string text);

    std::string debugState_;
};

}  // namespace binding
