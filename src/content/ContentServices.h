#pragma once
// The content runtime reaches the platform through the process's one set of
// services (platform/Services.h): the HTTP client, the device bridge, the face
// decoder and the two data folders.
#include "platform/Services.h"

namespace content {

using ContentServices = platform::Services;

// Installs a set for one scope (tests) and restores the previous one.
using ScopedContentServices = platform::ScopedServices;

}  // namespace content
