#pragma once
// The app-wide usage-event tracker: every component records its usage events
// and screen views here. It keeps the user id under which all messages go
// (the device's long code), sends one identify message with the device's
// traits when that id becomes known, builds the device context of a message
// when asked, hands the messages to the process-wide client and polls the
// client once per frame. Events before the user id is known are dropped.
//
// What the tracker reads from outside, all filled in by the app (tests fill
// them themselves):
//   DefaultSettings()  initial values of every new tracker: the write key
//                      (a setting, empty by default, never in the source),
//                      client options, version, bundle id, device id, screen
//   services()         the preferences store and the device bridge
//   hooks()            the binding client's device long code and the info
//                      panel's build number; empty until the subsystems that
//                      own them fill them in
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "analytics/SegmentioClient.h"
#include "analytics/SegmentioModel.h"
#include "engine/Component.h"
#include "platform/Services.h"

namespace platform {
class DeviceBridge;
class Preferences;
}  // namespace platform

namespace analytics {

class SegmentIOMaster : public engine::Component {
public:
    static constexpr const char* kLongCodeKey = "deviceIdentifierLongCode";
    static constexpr const char* kLastKnownIPKey = "LastKnownIP";

    struct Settings {
        std::string apiKey;
        bool debugJJson = true;
        std::int32_t dispatchInterval = 60;  // seconds
        std::int32_t minBatchSize = 2;
        std::string appVersion;
        std::string bundleIdentifier;
        std::string deviceUniqueIdentifier;
        std::int32_t screenWidth = 0;
        std::int32_t screenHeight = 0;
        float screenDensity = 0;
    };
    // The process's platform services (platform/Services.h).
    using Services = platform::Services;
    struct Hooks {
        // The long code of the binding client's device record, when a binding
        // client with a record exists in the loaded scenes.
        std::function<std::optional<std::string>()> findDeviceLongCode;
        // The build number of the scene's info panel, when it has one.
        std::function<std::optional<std::string>()> findBuildNumber;
    };

    static Settings& DefaultSettings();
    static Services& services();
    static Hooks& hooks();

    // "0.0.0.0" once a tracker's start routine ran; none before.
    static std::optional<std::string> publicIP;

    SegmentIOMaster();

    // The tracker in use; made with its kept scene object "SegmentIOMaster"
    // when there is none. Main thread.
    static SegmentIOMaster& getInstance();
    static bool HasInstance();

    // Errors of the client (a refused name, a failing queue) are logged as
    // "SegmentIOMaster:<op>: " + message and never reach the caller.
    void track(const std::string& eventName, const Segmentio::Model::Properties& properties, bool incContext);
    // A screen message carries an empty properties map.
    void screen(const std::string& name, bool incContext);
    // Makes `id` the user id and sends the identify message with the traits.
    void SetupIdentifyTraits(const std::string& id);

    Segmentio::Model::Traits BuildTraits() const;
    Segmentio::Model::Context BuildContext() const;

    // Language name of a locale's language code ("en-US" -> "English").
    static std::string SystemLanguageName(const std::string& locale);

    // Settings of this tracker (from DefaultSettings when made).
    std::string apiKey;
    bool debugJJson = true;
    std::int32_t dispatchInterval = 60;
    std::int32_t minBatchSize = 2;
    Settings settings;

    std::string userId;
    std::string androidBundleVersionCode;
    bool initialized = false;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine SetPublicIpAddress();
};

}  // namespace analytics
