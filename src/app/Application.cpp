#include "app/Application.h"

#include <csignal>
#include <thread>

#include "app/Scenes.h"
#include "content/Configuration.h"
#include "platform/FaceDecoderPool.h"
#include "platform/LinuxDeviceBridge.h"
#include "platform/PreferencesStore.h"

namespace app {

namespace {

constexpr double kHeadlessFrameSeconds = 1.0 / 60.0;
// The object that receives the face decoder's answers.
constexpr const char* kFaceReceiverObject = "FprTexPtrReceiver";

volatile std::sig_atomic_t g_terminate = 0;

extern "C" void OnTerminateSignal(int) { g_terminate = 1; }

}  // namespace

Application::Application(const AppOptions& options) : options_(options) {}

std::unique_ptr<Application> Application::Create(const AppOptions& options, std::string& error) {
    std::unique_ptr<Application> app(new Application(options));
    if (!app->Start(error)) return nullptr;
    return app;
}

bool Application::Start(std::string& error) {
    engine::LogLevel level = engine::LogLevel::Log;
    engine::ParseLogLevel(options_.logLevel, level);
    engine::Debug::SetMinimumLevel(level);
    consoleSink_ = std::make_shared<engine::ConsoleLogSink>();
    engine::Debug::AddSink(consoleSink_);
    if (!options_.logFile.empty()) {
        auto file = std::make_shared<engine::FileLogSink>(options_.logFile);
        if (!file->IsOpen()) {
            error = "cannot open the log file " + options_.logFile;
            return false;
        }
        fileSink_ = file;
        engine::Debug::AddSink(fileSink_);
    }

    settings_ = Settings::Load(options_.settings, error);
    if (!settings_) return false;
    content::Configuration::SetContentHost(settings_->Resolve(options_.contentHost, "content_host",
                                                              content::Configuration::DEFAULT_CONTENT_HOST));

    folders_ = platform::DataFolders::Open(options_.dataDir, options_.appDataDir, error);
    if (!folders_) return false;
    preferences_ = platform::PreferencesStore::Open(
        folders_->persistentDataPath() + "/" + platform::PreferencesStore::kFileName, error);
    if (!preferences_) return false;

    if (options_.fixedDt) {
        auto manual = std::make_shared<engine::ManualClock>();
        manualClock_ = manual.get();
        clock_ = manual;
    } else {
        clock_ = std::make_shared<engine::SystemClock>();
    }
    http_ = std::make_unique<platform::HttpClient>(clock_);
    platform::LinuxDeviceBridge::Options deviceOptions;
    deviceOptions.dataPath = folders_->persistentDataPath();
    device_ = std::make_unique<platform::LinuxDeviceBridge>(*clock_, deviceOptions);
    engine_ = std::make_unique<engine::Engine>(*clock_);
    engine_->AddFrameService(*http_);
    faceDecoder_ = std::make_unique<platform::FaceDecoderPool>(engine_->inbox(), kFaceReceiverObject);

    platform::Services services;
    services.preferences = preferences_.get();
    services.http = http_.get();
    services.device = device_.get();
    services.faceDecoder = faceDecoder_.get();
    services.persistentDataPath = folders_->persistentDataPath();
    services.appDataPath = folders_->appDataPath();
    services_ = std::make_unique<platform::ScopedServices>(services);

    device::DeviceConfiguration::Install(&deviceConfiguration_);

    RegisterScenes(*engine_);
    return true;
}

Application::~Application() {
    // The engine goes first: its components may still hold requests and textures.
    faceDecoder_.reset();
    if (engine_ && http_) engine_->RemoveFrameService(*http_);
    engine_.reset();
    services_.reset();
    device::DeviceConfiguration::Install(nullptr);
    http_.reset();
    if (fileSink_) engine::Debug::RemoveSink(fileSink_);
    if (consoleSink_) engine::Debug::RemoveSink(consoleSink_);
}

bool Application::ShouldStop() const {
    if (quitRequested_ || g_terminate) return true;
    const auto& t = engine_->frameTime();
    if (options_.frames && static_cast<long long>(t.frameCount) >= *options_.frames) return true;
    if (options_.seconds && t.unscaledTime >= *options_.seconds) return true;
    return false;
}

void Application::PaceFrame(double frameStart) {
    if (manualClock_) {
        manualClock_->Advance(*options_.fixedDt);
        return;
    }
    // Real time: hold the loop at 60 Hz so a headless run does not spin a core.
    double remaining = frameStart + kHeadlessFrameSeconds - clock_->RealSeconds();
    if (remaining > 0) std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
}

int Application::Run() {
    std::signal(SIGINT, OnTerminateSignal);
    std::signal(SIGTERM, OnTerminateSignal);
    engine_->LoadScene(0);
    while (!ShouldStop()) {
        double frameStart = clock_->RealSeconds();
        PaceFrame(frameStart);
        engine_->Step();
    }
    engine_->ApplicationQuit();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return 0;
}

}  // namespace app
