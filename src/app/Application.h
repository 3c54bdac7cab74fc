#pragma once
// One run of zirko-viewer: the platform services, the engine with its two
// scenes, and the main loop. Create() does everything that can fail at start
// and reports it as one line; Run() loops until --frames/--seconds end it,
// the window closes or a termination signal arrives, then quits cleanly.
#include <memory>
#include <optional>
#include <string>

#include "app/AppOptions.h"
#include "app/DeviceConfigurationAdapter.h"
#include "app/Settings.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/DataFolders.h"
#include "platform/DeviceBridge.h"
#include "platform/FaceDecoder.h"
#include "platform/HttpClient.h"
#include "platform/Preferences.h"
#include "platform/Services.h"

namespace app {

class Application {
public:
    static std::unique_ptr<Application> Create(const AppOptions& options, std::string& error);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Returns the process exit status.
    int Run();
    // Ends the loop after the current frame (window close, signals).
    void RequestQuit() { quitRequested_ = true; }

    engine::Engine& engine() { return *engine_; }
    const platform::DataFolders& folders() const { return *folders_; }
    platform::Preferences& preferences() { return *preferences_; }
    const Settings& settings() const { return *settings_; }

private:
    explicit Application(const AppOptions& options);
    bool Start(std::string& error);
    bool ShouldStop() const;
    void PaceFrame(double frameStart);

    AppOptions options_;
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
    std::unique_ptr<platform::ScopedServices> services_;
    DeviceConfigurationAdapter deviceConfiguration_;
    bool quitRequested_ = false;
};

}  // namespace app
