#pragma once
// One run of zirko-viewer: the platform services, the engine with its two
// scenes, the presentation (a window, or headless where there is no display
// or with --headless) with the head pose, keys and trigger it feeds, and the
// main loop. Create() does everything that can fail at start and reports it
// as one line; Run() loops until --frames/--seconds end it, the window closes
// or a termination signal arrives, then quits cleanly and writes the last
// frame to --screenshot.
//
// Headless, nobody sees the frames, so only those written out are drawn (the
// last one for --screenshot, one each --screenshot-every); every other frame
// still runs everything but the drawing. A window draws every frame and
// presents at the display's rate where it can wait for it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppOptions.h"
#include "app/DeviceConfigurationAdapter.h"
#include "app/DesktopHeadsetRuntime.h"
#include "app/MouseHeadTracker.h"
#include "app/Presentation.h"
#include "app/Settings.h"
#include "app/WindowInput.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/DataFolders.h"
#include "platform/DeviceBridge.h"
#include "platform/DeviceServices.h"
#include "platform/Display.h"
#include "platform/FaceDecoder.h"
#include "platform/HeadTracker.h"
#include "platform/HttpClient.h"
#include "platform/KeyboardState.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "platform/ViewerParameters.h"
#include "platform/XrDevice.h"

namespace platform {
class AudioMixer;
class FaceDecoderPool;
class MqttRoomClient;
class SingleInstanceSocket;
}

namespace app {

class Application {
public:
    // The sizes a run draws at: the headless frame (and the window's first
    // size) and each eye's view. An eye's half of the frame holds all its lens
    // shows, so a larger view only costs fill and sampling.
    struct FrameSizes {
        render::FrameSize frame{1280, 720};
        render::FrameSize eye{640, 720};
    };
    // The phone the viewer holds: its screen in pixels and density.
    static constexpr int kPhoneWidth = 2560;
    static constexpr int kPhoneHeight = 1440;
    static constexpr float kPhoneDpi = 400.0f;
    // The viewer profile in the persistent data folder; the built-in profile without it.
    static constexpr const char* kViewerProfileFile = "viewer_profile.json";

    static std::unique_ptr<Application> Create(const AppOptions& options, std::string& error);
    static std::unique_ptr<Application> Create(const AppOptions& options, const FrameSizes& sizes,
                                               std::string& error);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Returns the process exit status.
    int Run();
    // Ends the loop after the current frame (window close, signals).
    void RequestQuit() { quitRequested_ = true; }
    // Headless, draws each frame rather than only those written out; for
    // callers that read the eye views while the run goes on.
    void DrawEveryFrame(bool on) { drawEveryFrame_ = on; }
    // Another instance runs on this data folder and took this launch's request;
    // Run() then returns 0 at once.
    bool handedOff() const { return handedOff_; }

    // The intent entry and text of the launch's --vre or --ls; none without either.
    static std::optional<std::pair<std::string, std::string>> LaunchRequest(const AppOptions& options);

    engine::Engine& engine() { return *engine_; }
    const platform::DataFolders& folders() const { return *folders_; }
    platform::Preferences& preferences() { return *preferences_; }
    const Settings& settings() const { return *settings_; }
    Presentation& presentation() { return *presentation_; }
    platform::KeyboardState& keyboard() { return keyboard_; }
    // What turns the head: a script or fixed pose when headless, the mouse in a window.
    platform::HeadTracker& headTracker() { return *tracker_; }

private:
    void ConfigureRooms();
    std::shared_ptr<platform::MqttRoomClient> MakeRoomClient() const;
    // The broker's host and port, once configured.
    std::optional<std::pair<std::string, int>> broker_;
    Application(const AppOptions& options, const FrameSizes& sizes);
    bool Start(std::string& error);
    bool StartDevices(std::string& error);
    // False with `error` when the request could not be handed over.
    bool StartSingleInstance(std::string& error);
    bool ShouldStop() const;
    void HandleWindowEvents();
    void PaceFrame(double frameStart);
    // Whether the frame under way is drawn; asked from its Render phase.
    bool DrawsThisFrame() const;
    // True when the frame under way is due for --screenshot-every.
    bool PeriodicShotDue() const;
    void WritePeriodicShot();
    int WriteScreenshot();

    AppOptions options_;
    FrameSizes sizes_;
    std::optional<Settings> settings_;
    std::shared_ptr<engine::LogSink> consoleSink_;
    std::shared_ptr<engine::LogSink> fileSink_;
    std::optional<platform::DataFolders> folders_;
    std::unique_ptr<platform::Preferences> preferences_;
    std::shared_ptr<engine::Clock> clock_;
    engine::ManualClock* manualClock_ = nullptr;
    std::unique_ptr<platform::HttpClient> http_;
    std::unique_ptr<platform::DeviceBridge> device_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<platform::FaceDecoder> faceDecoder_;
    platform::FaceDecoderPool* facePool_ = nullptr;  // faceDecoder_ itself
    // Sound: clips decoded on a worker, the mixer on game time, and the video-site stream resolver.
    std::unique_ptr<platform::AudioClipLoader> audioClips_;
    std::unique_ptr<platform::StreamResolver> streamResolver_;
    std::unique_ptr<platform::AudioMixer> mixer_;
    std::unique_ptr<platform::ScopedServices> services_;
    DeviceConfigurationAdapter deviceConfiguration_;
    // The phone-viewer facilities; they outlive the engine's components.
    platform::Display display_;
    platform::KeyboardState keyboard_;
    DesktopHeadsetRuntime headset_;
    std::unique_ptr<platform::HeadTracker> tracker_;
    MouseHeadTracker* mouse_ = nullptr;
    std::unique_ptr<platform::XrDevice> xr_;
    std::unique_ptr<platform::ViewerParameterProvider> viewerProfile_;
    std::unique_ptr<platform::ScopedDeviceServices> deviceServices_;
    std::unique_ptr<Presentation> presentation_;
    std::optional<WindowInput> input_;
    // Real time for pacing a window, whatever clock the engine runs on.
    engine::SystemClock pacer_;
    std::vector<std::uint8_t> lastFrame_;
    render::FrameSize lastFrameSize_;
    bool quitRequested_ = false;
    bool drawEveryFrame_ = false;
    bool forceDraw_ = false;
    // The engine time of the next --screenshot-every frame, and how many were written.
    double nextShotAt_ = 0.0;
    int shotsWritten_ = 0;
    bool shotFailed_ = false;
    bool handedOff_ = false;
    std::unique_ptr<platform::SingleInstanceSocket> instanceSocket_;
};

}  // namespace app
