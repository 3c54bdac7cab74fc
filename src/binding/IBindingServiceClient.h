#pragma once
// The binding client as the binding driver and the standalone viewer use it.
// The routines it returns are started by the caller, on the caller's own
// component.
#include <memory>
#include <string>

#include "binding/BindingDeviceIdentifier.h"
#include "binding/VRBH_State.h"
#include "engine/Routine.h"

namespace binding {

class IBindingServiceClient {
public:
    virtual ~IBindingServiceClient() = default;

    virtual void CopyFromDeviceIdentifier(std::shared_ptr<BindingDeviceIdentifier> bdi) = 0;
    virtual std::shared_ptr<BindingDeviceIdentifier> deviceIdentifier() const = 0;
    virtual void SetDeviceIdentifier(std::shared_ptr<BindingDeviceIdentifier> bdi) = 0;
    virtual void DropBackupDeviceIdentifier() = 0;
    virtual void DropDeviceIdentifier() = 0;
    virtual engine::Routine GenerateDeviceIdentifier() = 0;
    virtual void GenerateDummyDeviceIdentifier() = 0;
    virtual engine::Routine GetAllVREs() = 0;
    virtual void LoadLocalDeviceIdentifier() = 0;
    virtual void Refresh() = 0;
    virtual void SaveDeviceIdentifier() = 0;
    virtual void SetSaveStateName(const std::string& name) = 0;
    virtual void StartCheckIsBound(bool getVREsOnBound) = 0;
    virtual void StartIsBoundLoop() = 0;
    virtual VRBH_State state() const = 0;
    virtual void StopAll() = 0;
    virtual void UnbindDevice() = 0;
    virtual engine::Routine Unbind() = 0;
    virtual void StartCheckIsCollab() = 0;
};

}  // namespace binding
