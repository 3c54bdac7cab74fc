/*
 * Runs small developer checks from scene components and reports through the debug log. The
 * watermark harness fetches two numbers on a timer or key press and applies them to the watermark,
 * and the version post sends the app version once at start. Both work as coroutines, take the HTTP
 * client from the current services and stop early if there is none. The remaining components write
 * log lines only, the longest being the device report, which gathers its facts synchronously in
 * Start.
 */
#include "devtools/TestHarnesses.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "binding/NetworkReachability.h"
#include "content/Configuration.h"
#include "devtools/DevInput.h"
#include "devtools/DevText.h"
#include "devtools/HarnessValues.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/MethodRegistry.h"
#include "platform/DeviceBridge.h"
#include "platform/HttpClient.h"
#include "platform/HttpRequest.h"
#include "platform/Services.h"
#include "ui/VR_Gui_InfoPanel.h"
#include "viewer/VR_Gui_Watermark.h"

namespace devtools {

namespace {
// The harness answers with a few numbers; the post's answer is only logged.
constexpr platform::HttpRequest::Limits kHarnessLimits{30.0, 60.0, 64u << 10};
}  // namespace

// InvokeRepeating in Start names StartUpdateHarness by a string, so renaming the method means
// changing this entry and that string together.
ZIRKO_METHOD(UI_TestHarness_WM, StartUpdateHarness);
ZIRKO_METHOD(ang, OnAccessToken);

// ---- watermark harness -------------------------------------------------------

void UI_TestHarness_WM::Awake() {
    if (!gui_watermark.get()) gui_watermark = engine().FindObjectOfType<viewer::VR_Gui_Watermark>();
}

void UI_TestHarness_WM::Start() { InvokeRepeating("StartUpdateHarness", firstDelaySeconds, periodSeconds); }

void UI_TestHarness_WM::Update() {
    // The key starts a run of its own beside the timer, so two requests can be under way at once;
    // whichever ends last sets the watermark.
    if (KeyPressed(platform::Key::K)) StartCoroutine(UpdateHarness());
}

void UI_TestHarness_WM::StartUpdateHarness() { StartCoroutine(UpdateHarness()); }

// One round of the harness: get the address, wait for the answer, parse it and apply it. Each
// failure logs its reason and returns, which leaves the watermark with its previous values; the
// timer started in Start brings the next attempt.
engine::Routine UI_TestHarness_WM::UpdateHarness() {
    platform::HttpClient* http = platform::Services::Current().http;
    if (!http) {
        engine::Debug::Log("ERROR Pinging Harness service no HTTP client");
        co_return;
    }
    auto ping = platform::HttpRequest::Get(url);
    // The limits are set before Send so that they cover this request from its beginning.
    ping->SetLimits(kHarnessLimits);
    auto request = http->Send(ping);
    co_await request;
    // The error and text are read only after the co_await above, once the request has ended.
    if (request->error()) {
        engine::Debug::Log("ERROR Pinging Harness service " + *request->error());
        co_return;
    }
    engine::Debug::Log(request->text());
    std::string why;
    // Plain HTTP: only two finite numbers change anything.
    auto values = ParseHarnessValues(request->text(), why);
    if (!values) {
        engine::Debug::LogWarning("UI_TestHarness_WM:UpdateHarness: " + why);
        co_return;
    }
    engine::Debug::Log(FloatText(values->distance));
    engine::Debug::Log(FloatText(values->scale));
    // The handle is read after the wait, not before it, because the watermark may have gone while
    // the request ran. Distance and scale are written together, so a bad answer never changes just
    // one of them.
    if (auto* watermark = gui_watermark.get()) {
        watermark->distance = values->distance;
        watermark->scale = values->scale;
    }
}

// ---- version post -------------------------------------------------------------

void testpostdatasc::Start() { StartCoroutine(UpdateAppVersionInfo()); }

// Joins the app version and the info panel's bundle code with a dot: version 1.2 with code 34
// gives {app: "1.2.34"}. Without an info panel in the scene the code is 0, giving 1.2.0.
std::string testpostdatasc::VersionPostBody() const {
    std::string bundle = "0";
    if (auto* about = engine().FindObjectOfType<ui::VR_Gui_InfoPanel>()) bundle = about->androidBundleVersionCode;
    return "{app: \"" + content::Configuration::AppVersion() + "." + bundle + "\"}";
}

engine::Routine testpostdatasc::UpdateAppVersionInfo() {
    const std::string body = VersionPostBody();
    engine::Debug::Log(body);
    platform::HttpClient* http = platform::Services::Current().http;
    if (!http) {
        engine::Debug::LogWarning("testpostdatasc:UpdateAppVersionInfo: no HTTP client");
        co_return;
    }
    // The address must end in a slash, as "postreq" is appended to it directly.
    auto request = platform::HttpRequest::PostRaw(address + "postreq", body, "");
    // The token comes from the settings only; without one nothing is claimed.
    if (!auth_token.empty()) request->SetRequestHeader("Authorization", "Token " + auth_token);
    // Header and limits both have to be set before the request is handed to Send.
    request->SetLimits(kHarnessLimits);
    http->Send(request);
    co_await request;
    engine::Debug::Log(request->url());
    // A failed post is only logged; nothing tries it again.
    if (request->error()) engine::Debug::Log(*request->error());
}

// ---- plug-in start ------------------------------------------------------------

void ang::Start() {
    engine::Debug::Log("HELLO THERE");
    Setup();
}

void ang::Setup() {
    // This platform has no device-side plug-in classes to start.
    engine::Debug::LogWarning("ang:Setup: no plug-in bridge for " + (pluginClass.empty() ? "(no class)" : pluginClass) +
                              " to start with " + gameObject().name());
}

void ang::OnAccessToken(std::string /*acessToken*/) {
    // Whatever came, only the mark is written.
    engine::Debug::Log(std::string("OnAccessToken: ") + kRedacted);
}

// ---- marker line ---------------------------------------------------------------

void crashtest::Start() { StartCoroutine(DelayedInitCrashy()); }

// Writes one log line ten seconds after the start; no reporting service is started here.
engine::Routine crashtest::DelayedInitCrashy() {
    co_await engine::WaitForSeconds(10.0);
    engine::Debug::Log("INITIALIZING CRASHYANALYTICS");
}

// ---- device report --------------------------------------------------------------

namespace {

void Fact(const std::string& label, const std::string& value) { engine::Debug::Log(label + " : " + value); }

// The switch has no default, so a compiler can warn when a new kind is added. The return after it
// covers a value outside the named kinds.
std::string ReachabilityName(binding::NetworkReachability::Kind kind) {
    switch (kind) {
        case binding::NetworkReachability::Kind::NotReachable: return "NotReachable";
        case binding::NetworkReachability::Kind::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case binding::NetworkReachability::Kind::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    return "NotReachable";
}

// Takes the part before the first hyphen and looks it up: for "de-AT" the hyphen is at 2, so "de"
// gives German. A locale without a hyphen is compared whole, and a code that is not in the table
// gives "Unknown".
std::string LanguageName(const std::string& locale) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"en", "English"}, {"de", "German"},   {"fr", "French"}, {"es", "Spanish"},
        {"it", "Italian"}, {"ja", "Japanese"}, {"zh", "Chinese"}, {"nl", "Dutch"}};
    const std::string code = locale.substr(0, locale.find('-'));
    for (const auto& [c, name] : kNames) {
        if (code == c) return name;
    }
    return "Unknown";
}

std::string UserName() {
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    // A zero result with a null found pointer means there is no entry for this user, so both are
    // checked. The name points into buffer and is copied into the returned string before the
    // buffer is freed.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) return found->pw_name;
    return "unknown";
}

}  // namespace

// Collects the values that several lines share, then writes three blocks split by separators:
// device and graphics, process and machine, and application. The order of the calls is the order
// of the report.
void DeviceReport::Start() {
    platform::DeviceBridge* device = platform::Services::Current().device;
    utsname system{};
    // The fields of system are used further down only when this is true.
    const bool haveUname = uname(&system) == 0;
    const std::string unknown = "unknown";
    const std::string cores = std::to_string(std::thread::hardware_concurrency());
    // sysconf returns -1 for a value it cannot tell, so both numbers must be positive before they
    // are multiplied.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Widened to long long before the product, which can exceed 32 bits: 4194304 pages of 4096
    // bytes are 17179869184 bytes, reported as 16384.
    const std::string memoryMB =
        pages > 0 && pageSize > 0 ? std::to_string(static_cast<long long>(pages) * pageSize / 1048576) : unknown;
    // Built once, as it also stands in for the operating system version below if uname fails.
    const std::string os = device ? device->GetOSName() + " " + device->GetOSRelease() : unknown;

    // The device and its graphics; what this platform cannot tell reads "unknown".
    Fact("Device model", device ? device->GetBuildModel() : unknown);
    Fact("Device name", device ? device->GetBuildDevice() : unknown);
    Fact("Device type", "Desktop");
    Fact("Device unique identifier", unknown);
    for (const char* label : {"Graphics device identifier", "Graphics device name", "Graphics device type",
                              "Graphics device vendor", "Graphics device vendor identifier", "Graphics device version",
                              "Graphics memory size", "Graphics multi-threaded", "Graphics pixel fill rate",
                              "Graphics shader level", "Maximum texture size", "Non-power-of-two textures"}) {
        Fact(label, unknown);
    }
    Fact("Operating system", os);
    Fact("Processor count", cores);
    Fact("Processor frequency", unknown);
    Fact("Processor type", haveUname ? system.machine : unknown);
    for (const char* label : {"Supported render targets", "3D textures"}) Fact(label, unknown);
    Fact("Accelerometer", BoolText(false));
    Fact("Compute shaders", unknown);
    Fact("Gyroscope", BoolText(false));
    for (const char* label : {"Image effects", "Instancing"}) Fact(label, unknown);
    Fact("Location service", BoolText(false));
    for (const char* label : {"Raw shadow depth sampling", "Render textures", "Rendering to cube maps", "Shadows",
                              "Sparse textures", "Stencil"}) {
        Fact(label, unknown);
    }
    Fact("Vibration", BoolText(false));
    Fact("System memory size", memoryMB);

    engine::Debug::Log(kSeparator);
    // The buffer starts zeroed and the call is told one byte less than its size, so the last byte
    // stays zero and even a cut-off name is terminated. The domain buffer below works the same
    // way.
    char host[256] = {};
    Fact("Machine name", gethostname(host, sizeof host - 1) == 0 ? host : unknown);
    Fact("Operating system version", haveUname ? std::string(system.sysname) + " " + system.release : os);
    Fact("Processor count", cores);
    char domain[256] = {};
    Fact("User domain name", getdomainname(domain, sizeof domain - 1) == 0 ? domain : unknown);
    // True only when standard input is a terminal; input from a pipe or file reads as not
    // interactive.
    Fact("Interactive", BoolText(isatty(STDIN_FILENO) == 1));
    Fact("User name", UserName());
    // __VERSION__ is filled in at build time, so this line describes the toolchain and not
    // something found on the running machine.
    Fact("Runtime version", std::string("GCC ") + __VERSION__);

    engine::Debug::Log(kSeparator);
    Fact("Bundle identifier", "zirko-viewer");
    // Asked at this moment only, so a later change of network does not show in the report.
    Fact("Internet reachability", ReachabilityName(binding::NetworkReachability::Current()));
    Fact("System language", LanguageName(device ? device->GetLocale() : ""));
    Fact("Version", content::Configuration::AppVersion());
}

}  // namespace devtools
