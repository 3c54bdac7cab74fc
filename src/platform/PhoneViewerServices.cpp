/*
 * Points a DeviceServices at this object's own members and installs it for the object's lifetime.
 */
#include "platform/PhoneViewerServices.h"

namespace platform {

// installed_ is declared last, so it is built after the members it points to and destroyed before
// them.
PhoneViewerServices::PhoneViewerServices(const std::string& dataDir)
    : viewerProfile(dataDir + kProfileFileName), installed_(Wire(*this)) {}

DeviceServices PhoneViewerServices::Wire(PhoneViewerServices& s) {
    DeviceServices d;
    d.display = &s.display;
    d.keyboard = &s.keyboard;
    d.headset = &s.headset;
    d.xr = &s.xr;
    d.viewerParameters = &s.viewerProfile;
    d.permissions = &s.permissions;
    return d;
}

}  // namespace platform
