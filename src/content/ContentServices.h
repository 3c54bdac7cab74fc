#pragma once
// The platform services the content runtime reaches without a component to
// ask: the app (or a test) fills them once at start and clears them before the
// services die. Nothing here owns anything.
//
//   http          the app's one HTTP client, registered with the engine as a
//                 frame service (the download queue sends its transfers here)
//   device        the device bridge (storage, battery, build, browser)
//   faceDecoder   the decoder that answers "OnTexPtrReceived" to the receiver
//   persistentDataPath, appDataPath   the two data folders, no trailing slash
#include <string>

namespace platform {
class DeviceBridge;
class FaceDecoder;
class HttpClient;
}  // namespace platform

namespace content {

struct ContentServices {
    platform::HttpClient* http = nullptr;
    platform::DeviceBridge* device = nullptr;
    platform::FaceDecoder* faceDecoder = nullptr;
    std::string persistentDataPath;
    std::string appDataPath;

    // The process-wide set; main thread only.
    static ContentServices& Current();
    static void Install(ContentServices services) { Current() = std::move(services); }
    static void Clear() { Current() = ContentServices{}; }
};

// Installs a set for one scope (tests) and clears it again.
class ScopedContentServices {
public:
    explicit ScopedContentServices(ContentServices services) { ContentServices::Install(std::move(services)); }
    ~ScopedContentServices() { ContentServices::Clear(); }
    ScopedContentServices(const ScopedContentServices&) = delete;
    ScopedContentServices& operator=(const ScopedContentServices&) = delete;
};

}  // namespace content
