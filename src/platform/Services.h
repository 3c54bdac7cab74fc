#pragma once
// The platform services of this process, set up by the app (or a test
// fixture) before the scenes run. Components that stand for the device's
// process-wide facilities (the preferences store, the HTTP client, the device
// bridge, the face decoder, the data folders) reach them here. Pointers are
// non-owning; the owner clears them before the services die (ScopedServices).
namespace platform {

class Preferences;
class HttpClient;
class DeviceBridge;
class FaceDecoder;
class DataFolders;

struct Services {
    Preferences* preferences = nullptr;
    HttpClient* http = nullptr;
    DeviceBridge* device = nullptr;
    FaceDecoder* faceDecoder = nullptr;
    const DataFolders* folders = nullptr;

    static Services& Current();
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
