#pragma once
// What the lobby's state machine needs of the binding driver: start-up, the
// bind decision, a new pairing code, the binding panel's reset, the
// live-session check, the binding state and the device record.
// HandshakeDriverLink serves it over the binding driver; tests use a
// recording fake.
#include <memory>

#include "binding/BindingDeviceIdentifier.h"
#include "binding/VRBH_State.h"

namespace viewer {

class BindingDriverPort {
public:
    virtual ~BindingDriverPort() = default;
    virtual void StartUp() = 0;
    virtual void InitiateBind(bool getVREsOnBound) = 0;
    virtual void InitiateRebind() = 0;
    virtual void ResetBindingPanel() = 0;
    virtual void CheckIsCollabMode() = 0;
    virtual binding::VRBH_State GetBindingState() const = 0;
    // May be none before start-up.
    virtual std::shared_ptr<binding::BindingDeviceIdentifier> GetDeviceIdentifier() const = 0;
};

}  // namespace viewer
