/*
 * Forwards the lobby's binding steps to the driver component, checking the handle on each call so
 * that a missing or destroyed driver turns the step into a no-op.
 */
#include "viewer/HandshakeDriverLink.h"

namespace viewer {

void HandshakeDriverLink::Awake() {
    if (!driver) driver = GetComponent<binding::BindingHandshakeMasterV2>();
}

void HandshakeDriverLink::StartUp() {
    if (driver) driver->StartUp();
}
void HandshakeDriverLink::InitiateBind(bool getVREsOnBound) {
    if (driver) driver->InitiateBind(getVREsOnBound);
}
void HandshakeDriverLink::InitiateRebind() {
    if (driver) driver->InitiateRebind();
}
void HandshakeDriverLink::ResetBindingPanel() {
    if (driver) driver->ResetBindingPanel();
}
void HandshakeDriverLink::CheckIsCollabMode() {
    if (driver) driver->CheckIsCollabMode();
}
binding::VRBH_State HandshakeDriverLink::GetBindingState() const {
    // Without a driver the answer equals that of a driver still in UNASSIGNED, so callers cannot
    // tell the two apart.
    return driver ? driver->GetBindingState() : binding::VRBH_State::UNASSIGNED;
}
std::shared_ptr<binding::BindingDeviceIdentifier> HandshakeDriverLink::GetDeviceIdentifier() const {
    return driver ? driver->GetDeviceIdentifier() : nullptr;
}

}  // namespace viewer
