#pragma once
// The device documents the service sends, built from a device's state.
#include <string_view>

#include <nlohmann/json.hpp>

#include "content-service/Catalogue.h"
#include "content-service/DeviceRegistry.h"

namespace contentservice {

using Json = nlohmann::ordered_json;

// The full document of the device-state call, registration and version report:
// identity, owner, token, pairing code, live session, notices and the experiences
// of the device's list; then the admin's laid-over and left-out keys.
Json DeviceDocument(const Device& device, const Catalogue& catalogue, std::string_view base);
// The live-session answer: code, slug and the live-session keys of the full document.
Json LiveSessionDocument(const Device& device, std::string_view base);
// All the service holds on the device, for the admin listing.
Json AdminView(const Device& device);

}  // namespace contentservice
