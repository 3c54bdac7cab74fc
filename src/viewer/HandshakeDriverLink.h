#pragma once
// The lobby state machine's binding steps over the binding driver
// BindingHandshakeMasterV2 (found on the same object when not set).
#include "binding/BindingHandshakeMasterV2.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "viewer/BindingDriverPort.h"

namespace viewer {

class HandshakeDriverLink : public engine::Component, public BindingDriverPort {
public:
    std::string TypeName() const override { return "HandshakeDriverLink"; }

    engine::Handle<binding::BindingHandshakeMasterV2> driver;

    void StartUp() override;
    void InitiateBind(bool getVREsOnBound) override;
    void InitiateRebind() override;
    void ResetBindingPanel() override;
    void CheckIsCollabMode() override;
    binding::VRBH_State GetBindingState() const override;
    std::shared_ptr<binding::BindingDeviceIdentifier> GetDeviceIdentifier() const override;

protected:
    void Awake() override;
};

}  // namespace viewer
