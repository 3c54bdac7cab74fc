/*
 * Start builds the run step by step and gives up at the first step that fails, Run repeats one
 * frame step until ShouldStop turns true, and the destructor undoes the set-up in an explicit
 * order. A frame goes from window events through a stop check, the decoder wait and clock advance
 * of a fixed-step run, and the engine step to pixel read-back, presenting and pacing. Drawing is
 * decided in the middle of the engine step, through a filter that asks about stop limits and due
 * screenshots. A launch that finds another instance leaves Start early, with much of the object
 * unset, so Run has to check for that first.
 */
#include "app/Application.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/AnalyticsAssembly.h"
#include "app/Scenes.h"
#include "binding/TimeMaster.h"
#include "collab/VRCollabNetworkManager.h"
#include "content/Configuration.h"
#include "content/FPRCacheManager.h"
#include "devtools/DevtoolsAssembly.h"
#include "devtools/RoomLayerSampleService.h"
#include "platform/AudioClipLoader.h"
#include "platform/AudioMixer.h"
#include "platform/AudioSdlOutput.h"
#include "platform/FaceDecoderPool.h"
#include "platform/ImageEncoder.h"
#include "platform/LinuxDeviceBridge.h"
#include "platform/MqttRoomClient.h"
#include "platform/PreferencesStore.h"
#include "platform/ScriptedHeadTracker.h"
#include "platform/SingleInstanceSocket.h"
#include "platform/StreamResolverYtDlp.h"
#include "platform/ViewerProfileFile.h"
#include "standalone/DeepLinkKit.h"
#include "standalone/StandaloneIntents.h"

namespace app {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// Engine time summed from fixed steps drifts below a multiple of the period.
constexpr double kShotTimeSlack = 1e-6;
// How long a fixed-step frame waits for the decoders before it goes on anyway.
constexpr std::chrono::seconds kLoadWait{30};
// The object that receives the face decoder's answers.
constexpr const char* kFaceReceiverObject = "FprTexPtrReceiver";

// Written by the signal handler and read by ShouldStop; volatile sig_atomic_t is the kind of
// object a handler may portably write.
volatile std::sig_atomic_t g_terminate = 0;

// Only sets the flag, since very little else is allowed inside a signal handler; the loop acts on
// it at its next ShouldStop.
extern "C" void OnTerminateSignal(int) { g_terminate = 1; }

}  // namespace

Application::Application(const AppOptions& options, const FrameSizes& sizes) : options_(options), sizes_(sizes) {}

std::unique_ptr<Application> Application::Create(const AppOptions& options, std::string& error) {
    return Create(options, FrameSizes{}, error);
}

std::unique_ptr<Application> Application::Create(const AppOptions& options, const FrameSizes& sizes,
                                                 std::string& error) {
    // If Start fails, the half-built object is destroyed on return, so the destructor must cope
    // with members that were never set.
    std::unique_ptr<Application> app(new Application(options, sizes));
    if (!app->Start(error)) return nullptr;
    return app;
}

bool Application::Start(std::string& error) {
    // Logging is set up first so that warnings from the later steps already have a sink.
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
        // Stored only once the file is known to be open, so the destructor removes just a sink
        // that was really added.
        fileSink_ = file;
        engine::Debug::AddSink(fileSink_);
    }

    settings_ = Settings::Load(options_.settings, error);
    if (!settings_) return false;
    content::Configuration::SetContentHost(settings_->Resolve(options_.contentHost, "content_host",
                                                              content::Configuration::DEFAULT_CONTENT_HOST));

    // An empty result leaves the network-time server untouched; only a host that SetNtpServer
    // refuses ends the start.
    const std::string ntpHost = settings_->Resolve(options_.ntpHost, "ntp_host", "");
    if (!ntpHost.empty() && !binding::TimeMaster::SetNtpServer(ntpHost)) {
        error = "bad network-time host " + ntpHost;
        return false;
    }
    binding::TimeMaster::SetTimeHost(settings_->Resolve(options_.timeHost, "time_host", ""));

    // The preferences, the device bridge and the single-instance socket all take their paths from
    // these folders, so this has to succeed before them.
    folders_ = platform::DataFolders::Open(options_.dataDir, options_.appDataDir, error);
    if (!folders_) return false;
    preferences_ = platform::PreferencesStore::Open(
        folders_->persistentDataPath() + "/" + platform::PreferencesStore::kFileName, error);
    if (!preferences_) return false;

    // With a fixed step, clock_ owns the manual clock and manualClock_ points at the same object.
    // A non-null manualClock_ is also how Run and PaceFrame recognise a fixed-step run.
    if (options_.fixedDt) {
        auto manual = std::make_shared<engine::ManualClock>();
        manualClock_ = manual.get();
        clock_ = manual;
    } else {
        clock_ = std::make_shared<engine::SystemClock>();
    }
    // Needs settings_ for the broker and clock_ for the room client's time source, so it cannot
    // move above either.
    ConfigureRooms();
    http_ = std::make_unique<platform::HttpClient>(clock_);
    platform::LinuxDeviceBridge::Options deviceOptions;
    deviceOptions.dataPath = folders_->persistentDataPath();
    device_ = std::make_unique<platform::LinuxDeviceBridge>(*clock_, deviceOptions);
    engine_ = std::make_unique<engine::Engine>(*clock_);
    // Comes after the engine because the socket's handler posts into the engine's inbox.
    if (!StartSingleInstance(error)) return false;
    // A hand-off counts as a successful start, but presentation_, services_, mixer_ and the
    // decoders stay null from here on.
    if (handedOff_) return true;
    engine_->AddFrameService(*http_);
    auto faces = std::make_unique<platform::FaceDecoderPool>(engine_->inbox(), kFaceReceiverObject);
    // Keeps the concrete type at hand, because Run calls WaitUntilIdle through it after ownership
    // has moved to faceDecoder_.
    facePool_ = faces.get();
    faceDecoder_ = std::move(faces);
    audioClips_ = std::make_unique<platform::AudioClipLoader>();
    engine_->AddFrameService(*audioClips_);
    streamResolver_ = std::make_unique<platform::StreamResolverYtDlp>();
    engine_->AddFrameService(*streamResolver_);
    std::unique_ptr<platform::AudioOutput> sound;
    // Missing sound is never fatal: the mixer is then built with a null output, just as with
    // --headless.
    if (!options_.headless) {
        std::string soundError;
        sound = platform::AudioSdlOutput::Open("", soundError);
        if (!sound) engine::Debug::LogWarning("No sound output: " + soundError);
    }
    mixer_ = std::make_unique<platform::AudioMixer>(*engine_, std::move(sound));

    // These are bare pointers whose owners are members of this object, so each owner has to exist
    // before services_ is made.
    platform::Services services;
    services.preferences = preferences_.get();
    services.http = http_.get();
    services.device = device_.get();
    services.faceDecoder = faceDecoder_.get();
    services.audioClips = audioClips_.get();
    services.streamResolver = streamResolver_.get();
    services.persistentDataPath = folders_->persistentDataPath();
    services.appDataPath = folders_->appDataPath();
    services_ = std::make_unique<platform::ScopedServices>(services);
    // Cache evictions delete on the cache's own thread, never in a frame.
    content::FPRCacheManager::instance().RunDeletionsOnWorker();
    AnalyticsAssembly::Install(*settings_, *http_, folders_->persistentDataPath());
    if (!StartDevices(error)) return false;

    // Registers the address of a member, which is why the destructor installs nullptr before that
    // member goes away.
    device::DeviceConfiguration::Install(&deviceConfiguration_);
    standalone::DeepLinkKit::Installed() = std::make_shared<standalone::TextLinkKit>(options_.link);

    // Run loads scene 0, so the scenes have to be registered before Start returns.
    RegisterScenes(*engine_);
    devtools::DevtoolsAssemblyOptions tools;
    tools.names = options_.devtools;
    // A key that is absent from the settings reaches the developer tools as an empty string.
    tools.settings = devtools::DevtoolsSettings::From(
        [this](const std::string& key) { return settings_->Get(key).value_or(""); });
    // ConfigureRooms has filled broker_ by now if a broker is configured. The client made here is
    // separate from the one it installed as the default.
    if (broker_) tools.rooms = std::make_shared<devtools::RoomLayerSampleService>(MakeRoomClient(), broker_->first, broker_->second);
    devtools::AssembleDevtools(*engine_, std::move(tools));
    return true;
}

// When both are given, vre wins and ls is ignored. Any entry other than "scheme" counts as a web
// link: vre "abc" with entry "web" gives the pair of kHttpVreEntry and "abc".
std::optional<std::pair<std::string, std::string>> Application::LaunchRequest(const AppOptions& options) {
    const bool scheme = options.entry == "scheme";
    if (!options.vre.empty()) {
        return std::pair{std::string(scheme ? standalone::kSchemeVreEntry : standalone::kHttpVreEntry), options.vre};
    }
    if (!options.ls.empty()) {
        return std::pair{std::string(scheme ? standalone::kSchemeLsEntry : standalone::kHttpLsEntry), options.ls};
    }
    return std::nullopt;
}

// An unavailable socket only costs a warning and the run goes on without it. If another instance
// runs, this launch passes its request on and sets handedOff_. The only failure is a request that
// could not be sent.
bool Application::StartSingleInstance(std::string& error) {
    platform::SingleInstanceSocket::Options socket;
    socket.path = folders_->persistentDataPath() + "/" + platform::SingleInstanceSocket::kFileName;
    for (auto entry : standalone::kIntentEntries) socket.entries.emplace_back(entry);
    // The listener's thread only posts; the main loop delivers in a later frame.
    engine::MessageInbox* inbox = &engine_->inbox();
    // Holds a bare pointer into the engine, so the listener must be gone before engine_ is; the
    // destructor resets instanceSocket_ first for this reason.
    auto handler = [inbox](std::string entry, std::string text) {
        inbox->Post(standalone::kIntentObjectName, std::move(entry), std::move(text));
    };
    platform::SingleInstanceSocket::Outcome outcome{};
    std::string why;
    instanceSocket_ = platform::SingleInstanceSocket::Listen(socket, handler, outcome, why);
    if (outcome == platform::SingleInstanceSocket::Outcome::Unavailable) {
        engine::Debug::LogWarning("zirko-viewer: no single-instance socket: " + why);
        return true;
    }
    if (outcome != platform::SingleInstanceSocket::Outcome::AnotherRuns) return true;
    // Set before the request is looked up, so a launch with neither --vre nor --ls also ends here,
    // with nothing sent.
    handedOff_ = true;
    const auto request = LaunchRequest(options_);
    if (!request) {
        engine::Debug::Log("zirko-viewer: already running on this data folder");
        return true;
    }
    if (!platform::SingleInstanceSocket::Send(socket.path, request->first, request->second, why)) {
        error = "cannot hand the request to the running instance: " + why;
        return false;
    }
    engine::Debug::Log("zirko-viewer: the request went to the running instance");
    return true;
}

// The order decides which head tracker is used: a script is loaded first, and only without one
// does the finished presentation choose between the mouse and a fixed pose.
bool Application::StartDevices(std::string& error) {
    display_.width = kPhoneWidth;
    display_.height = kPhoneHeight;
    display_.dpi = kPhoneDpi;
    // Done before the presentation is created, so an unusable script ends the start before a
    // window could open.
    if (!options_.headScript.empty()) {
        auto scripted = std::make_unique<platform::ScriptedHeadTracker>();
        if (auto why = scripted->LoadScriptFile(options_.headScript)) {
            error = "cannot use the head script: " + *why;
            return false;
        }
        tracker_ = std::move(scripted);
    }

    PresentationOptions presentation;
    // A missing display makes the run headless even without the option, so later choices ask
    // windowed() instead of options_.headless.
    presentation.headless = options_.headless || !Presentation::HasDisplay();
    presentation.frameSize = sizes_.frame;
    presentation.eyeSize = sizes_.eye;
    presentation.fontsDir = folders_->appDataPath() + "/fonts";
    presentation_ = Presentation::Create(*engine_, presentation, error);
    if (!presentation_) return false;

    // A script also wins in a window; mouse_ then stays null, and that null is what WindowInput
    // receives below.
    if (!tracker_) {
        if (presentation_->windowed()) {
            auto mouse = std::make_unique<MouseHeadTracker>();
            mouse_ = mouse.get();
            tracker_ = std::move(mouse);
        } else {
            // Headless without a script: looking straight ahead.
            tracker_ = std::make_unique<platform::ScriptedHeadTracker>();
        }
    }
    // Works on *tracker_, so tracker_ must be set by now and must not be replaced afterwards.
    xr_ = std::make_unique<platform::TrackedXrDevice>(*tracker_);
    if (presentation_->windowed()) input_.emplace(keyboard_, headset_, mouse_);

    // The viewer the phone sits in, described by a file the user puts in the data folder.
    viewerProfile_ = std::make_unique<platform::ViewerProfileFileProvider>(folders_->persistentDataPath() + "/" +
                                                                           kViewerProfileFile);
    // Bare pointers again, here to members of this object; the destructor resets deviceServices_
    // while they are all still alive.
    platform::DeviceServices devices;
    devices.viewerParameters = viewerProfile_.get();
    devices.display = &display_;
    devices.keyboard = &keyboard_;
    devices.headset = &headset_;
    devices.xr = xr_.get();
    deviceServices_ = std::make_unique<platform::ScopedDeviceServices>(devices);
    return true;
}

// Also runs after a failed Start or a hand-off, so any pointer here may be null. Resetting a null
// pointer does nothing, but the calls made through engine_ need their checks.
Application::~Application() {
    // No more requests from outside once the loop is gone.
    instanceSocket_.reset();
    standalone::DeepLinkKit::Installed().reset();
    // The engine goes first: its components may still hold requests and textures.
    facePool_ = nullptr;
    faceDecoder_.reset();
    mixer_.reset();
    // The frame services leave the engine while both sides still exist; the services themselves
    // are destroyed only further down.
    if (engine_ && audioClips_) engine_->RemoveFrameService(*audioClips_);
    if (engine_ && streamResolver_) engine_->RemoveFrameService(*streamResolver_);
    if (engine_ && http_) engine_->RemoveFrameService(*http_);
    // The scene renderer leaves the engine's Render phase before the engine goes.
    presentation_.reset();
    engine_.reset();
    AnalyticsAssembly::Uninstall();  // the usage-event client holds the HTTP client
    deviceServices_.reset();
    services_.reset();
    device::DeviceConfiguration::Install(nullptr);
    // These three were handed out as bare pointers through services_, so they go only after it.
    streamResolver_.reset();
    audioClips_.reset();
    http_.reset();
    // The sinks are removed last so that messages logged during the teardown still reach them.
    if (fileSink_) engine::Debug::RemoveSink(fileSink_);
    if (consoleSink_) engine::Debug::RemoveSink(consoleSink_);
}

// Asked at the top of the loop, during Render and after the step. A signal can change the answer
// between those calls, which is why Run may need an extra frame.
bool Application::ShouldStop() const {
    if (quitRequested_ || g_terminate) return true;
    const auto& t = engine_->frameTime();
    // With a limit of 3 this turns true once frameCount reaches 3. A limit of 0 holds from the
    // start, so the loop never steps. The cast keeps the comparison signed.
    if (options_.frames && static_cast<long long>(t.frameCount) >= *options_.frames) return true;
    if (options_.seconds && t.unscaledTime >= *options_.seconds) return true;
    return false;
}

// input_ exists only in a window, so a headless run returns early. A quit just sets the flag, and
// Run checks it right after this call, before stepping again.
void Application::HandleWindowEvents() {
    std::optional<render::WindowEvents> events = presentation_->PollEvents();
    if (!events || !input_) return;
    const WindowInput::Result result = input_->Apply(*events);
    // An empty value means no change, so the capture state is touched only when the input asks for
    // it.
    if (result.captureMouse) presentation_->SetMouseCaptured(*result.captureMouse);
    if (result.quit) RequestQuit();
}

void Application::PaceFrame(double frameStart) {
    // A fixed-step run goes as fast as it can, unless a window shows it; a
    // window that waits for the display is paced by it; otherwise hold 60 Hz
    // so the loop does not spin a core.
    if (manualClock_ && !presentation_->windowed()) return;
    if (presentation_->vsync()) return;
    // A frame that started at 10.000 s and took 4 ms leaves about 12.7 ms to sleep. One that took
    // 20 ms leaves a negative rest: it does not sleep, and later frames do not make up the loss.
    const double remaining = frameStart + kFrameSeconds - pacer_.RealSeconds();
    if (remaining > 0) std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
}

bool Application::DrawsThisFrame() const {
    // A window shows every frame.
    if (presentation_->windowed() || drawEveryFrame_ || forceDraw_) return true;
    // If a limit is already reached during Render, the loop ends right after this frame, so this
    // is the one --screenshot needs.
    if (!options_.screenshot.empty() && ShouldStop()) return true;
    return PeriodicShotDue();
}

// With a period of 0.1 and a step of 1/60, six steps may sum to slightly less than 0.1; without
// the slack the shot would slip to the seventh. The draw filter and Run both ask this, so
// nextShotAt_ must not move until the shot is taken.
bool Application::PeriodicShotDue() const {
    return options_.screenshotEvery && engine_->frameTime().unscaledTime + kShotTimeSlack >= nextShotAt_;
}

void Application::WritePeriodicShot() {
    // The next multiple of the period; one frame stands for the periods it spans.
    const double period = *options_.screenshotEvery;
    // With a period of 0.5, a next shot at 0.5 and the time at 1.7, the loop moves on to 2.0 and a
    // single file is written. It ends only if the period is greater than zero.
    const double now = engine_->frameTime().unscaledTime;
    while (nextShotAt_ <= now + kShotTimeSlack) nextShotAt_ += period;
    // A folder that cannot be made is not reported here; it shows up as a failed write below.
    std::error_code ec;
    std::filesystem::create_directories(options_.screenshotDir, ec);
    char name[32];
    // The counter rises before the write, so the first file is shot-00001.png and a failed shot
    // leaves a gap in the numbering.
    std::snprintf(name, sizeof name, "shot-%05d.png", ++shotsWritten_);
    const std::string path = (std::filesystem::path(options_.screenshotDir) / name).string();
    const std::vector<std::uint8_t> frame = presentation_->ReadFrame();
    const render::FrameSize size = presentation_->frameSize();
    std::string error;
    if (frame.empty() || !platform::ImageEncoder::WritePng(path, size.width, size.height, frame, error)) {
        engine::Debug::LogError("zirko-viewer: cannot write the screenshot " + path + ": " +
                                (frame.empty() ? std::string("no frame was drawn") : error));
        // The run goes on after a failed shot; the flag makes Run return 1 at the end.
        shotFailed_ = true;
        return;
    }
    engine::Debug::Log("zirko-viewer: screenshot written to " + path);
}

// Works from the pixels Run kept, not from the presentation, so it can be called after the engine
// has quit. The result is 0 when no screenshot was asked for.
int Application::WriteScreenshot() {
    if (options_.screenshot.empty()) return 0;
    if (lastFrame_.empty()) {
        engine::Debug::LogError("zirko-viewer: no frame was drawn, so there is no screenshot for " +
                                options_.screenshot);
        return 1;
    }
    std::string error;
    if (!platform::ImageEncoder::WritePng(options_.screenshot, lastFrameSize_.width, lastFrameSize_.height,
                                          lastFrame_, error)) {
        engine::Debug::LogError("zirko-viewer: cannot write the screenshot " + options_.screenshot + ": " + error);
        return 1;
    }
    engine::Debug::Log("zirko-viewer: screenshot written to " + options_.screenshot);
    return 0;
}

int Application::Run() {
    // After a hand-off the presentation is null, so nothing below may run.
    if (handedOff_) return 0;
    std::signal(SIGINT, OnTerminateSignal);
    std::signal(SIGTERM, OnTerminateSignal);
    engine_->LoadScene(0);
    // Delivered once the lobby exists, as the launcher would deliver it.
    if (const auto request = LaunchRequest(options_)) {
        // Takes the same inbox route as requests arriving from later launches through the socket,
        // so both are handled alike.
        engine_->inbox().Post(standalone::kIntentObjectName, request->first, request->second);
    }
    const bool wantShot = !options_.screenshot.empty();
    // The first shot is due after one full period, not at time zero.
    if (options_.screenshotEvery) nextShotAt_ = *options_.screenshotEvery;
    presentation_->scene().SetDrawFilter([this] { return DrawsThisFrame(); });
    // Tells whether the latest step's pixels were kept, not whether any step's were; the check
    // after the loop depends on that.
    bool lastFrameRead = false;
    auto step = [&] {
        const double frameStart = pacer_.RealSeconds();
        if (manualClock_) {
            // On a fixed step that skips drawing, the decoders' work takes no
            // engine time: such a run goes much faster than they decode, and
            // would otherwise show what its speed let arrive. A run that draws
            // every frame keeps the pace it always had.
            const bool skipsDrawing = !presentation_->windowed() && !drawEveryFrame_;
            // Waiting before the step lets it see the finished work. The waits run one after the
            // other, each with its own limit, and a timeout of the face decoders skips the wait
            // for the audio clips.
            if (skipsDrawing && (!facePool_->WaitUntilIdle(kLoadWait) || !audioClips_->WaitUntilIdle(kLoadWait))) {
                engine::Debug::LogWarning("zirko-viewer: a decode took longer than " +
                                          std::to_string(kLoadWait.count()) + " s; the frame goes on without it");
            }
            // fixedDt surely has a value here, because manualClock_ is set only when it does.
            manualClock_->Advance(*options_.fixedDt);
        }
        engine_->Step();
        const bool drew = presentation_->scene().drewLastFrame();
        // Read back before the swap, which leaves the back buffer undefined. A
        // window can be closed at any frame, so each of its frames is kept.
        lastFrameRead = wantShot && drew && (presentation_->windowed() || ShouldStop());
        if (lastFrameRead) {
            lastFrame_ = presentation_->ReadFrame();
            lastFrameSize_ = presentation_->frameSize();
        }
        // A shot that is due on an undrawn frame stays due, since nextShotAt_ moves only in
        // WritePeriodicShot.
        if (drew && PeriodicShotDue()) WritePeriodicShot();
        presentation_->Present();
        PaceFrame(frameStart);
    };
    for (;;) {
        HandleWindowEvents();
        // Sits between the events and the step so that closing the window takes effect before
        // another frame runs.
        if (ShouldStop()) break;
        step();
    }
    // A stop that came after the frame's Render phase (a signal) left that
    // frame undrawn: one more frame, drawn, is the last.
    if (wantShot && !lastFrameRead && engine_->frameTime().frameCount > 0) {
        // The reason for stopping still holds during this step, so ShouldStop() is true and the
        // frame is read back. A run that never stepped gets no extra frame, and WriteScreenshot
        // reports the missing image.
        forceDraw_ = true;
        step();
        forceDraw_ = false;
    }
    presentation_->scene().SetDrawFilter(nullptr);
    engine_->ApplicationQuit();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    const int shot = WriteScreenshot();
    // Reads as (shot != 0 || shotFailed_) ? 1 : 0, so one failed periodic shot is enough for a
    // failing status.
    return shot != 0 || shotFailed_ ? 1 : 0;
}

// A client of the configured broker; each user of the room layer has its own connection.
std::shared_ptr<platform::MqttRoomClient> Application::MakeRoomClient() const {
    // The lambda holds its own share of the clock. ConfigureRooms stores such a client in a static
    // default that the destructor leaves in place, so the client may outlive this object.
    auto rooms = std::make_shared<platform::MqttRoomClient>([clock = clock_] { return clock->RealSeconds(); });
    rooms->settings().appId = settings_->Resolve("", "collab_app_id", "zirko");
    rooms->settings().userName = settings_->Resolve("", "broker_user", "");
    rooms->settings().password = settings_->Resolve("", "broker_password", "");
    return rooms;
}

// The collaboration client's room layer: the broker ("host[:port]", 1883 by
// default) and the app id are settings; without a broker it stays offline.
void Application::ConfigureRooms() {
    const std::string broker = settings_->Resolve(options_.broker, "broker", "");
    if (broker.empty()) return;
    std::string host = broker;
    int port = 1883;
    // Splits at the last colon: "hub:1884" gives host "hub" and port 1884, while "hub" alone keeps
    // 1883.
    if (const auto colon = broker.rfind(':'); colon != std::string::npos) {
        host = broker.substr(0, colon);
        port = std::atoi(broker.c_str() + colon + 1);
    }
    // Kept as well because Start later passes the same host and port to the developer tools.
    broker_ = std::pair{host, port};
    collab::VRCollabNetworkManager::DefaultRoomClient() = MakeRoomClient();
    collab::VRCollabNetworkManager::DefaultServerHost() = host;
    collab::VRCollabNetworkManager::DefaultServerPort() = port;
}

}  // namespace app
