#pragma once
// The platform services of this process, set up by the app (or a test
// fixture) before the scenes run. Components that stand for the device's
// process-wide facilities (the preferences store, the HTTP client, the device
// bridge, the face decoder, the data folders) reach them here. Pointers are
// non-owning; the owner clears them before the services die (ScopedServices).
#include <string>
#include <utility>

namespace platform {

class Preferences;
class HttpClient;
class DeviceBridge;
class FaceDecoder;

struct Services {
    Preferences* preferences = nullptr;
    HttpClient* http = nullptr;
    DeviceBridge* device = nullptr;
    FaceDecoder* faceDecoder = nullptr;
    // The two data folders, no trailing slash; empty when not set up.
    std::string persistentDataPath;
    std::string appDataPath;

    // The process-wide set; main thread only.
    static Services& Current();
    static void Install(Services services) { Current() = std::move(services); }
    static void Clear() { Current() = Services{}; }
};

// Installs a set of services for a scope and restores the previous set after.
class ScopedServices {
public:
    explicit ScopedServices(const Services& services) : previous_(Services::Current()) {
        Services::Current() = services;
    }
    ~ScopedServices() { Services::Current() = previous_; }
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services previous_;
};

}  // namespace platform
