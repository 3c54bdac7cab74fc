/*
 * Forwards usage events and device details to the Segmentio client through one registered tracker
 * per running engine. getInstance finds or creates it, and Awake registers it, sets up the client
 * and identifies the device at once if preferences hold a long code. Otherwise Update asks the
 * findDeviceLongCode hook until a code turns up, and from then on polls the client. Until a code
 * has set userId, track and screen drop their events rather than queue them.
 */
#include "analytics/SegmentIOMaster.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "analytics/SecretLogId.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "platform/DeviceBridge.h"
#include "platform/Preferences.h"

namespace analytics {

namespace {

// Read it through Alive: the slot can still name a tracker that is being destroyed or belongs to
// an engine that has ended.
engine::Handle<SegmentIOMaster>& InstanceSlot() {
    static engine::Handle<SegmentIOMaster> instance;
    return instance;
}

// Alive and of the running engine.
bool Alive(const engine::Handle<SegmentIOMaster>& h) {
    const SegmentIOMaster* t = h.get();
    // A tracker of an earlier engine counts as dead, so getInstance builds a new one after an
    // engine restart.
    return t && !t->destroying() && &t->engine() == engine::Engine::Current();
}

struct LanguageName {
    std::string_view code;
    std::string_view name;
};

// Hebrew, Indonesian and Norwegian appear under two codes each, iw and in being older forms that
// some platforms still report. The size must match the entries: spare ones would have an empty
// code, and an empty locale would then match and give an empty name instead of "Unknown".
constexpr std::array<LanguageName, 43> kLanguages = {{
    {"af", "Afrikaans"},  {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"},
    {"bg", "Bulgarian"},  {"ca", "Catalan"},    {"zh", "Chinese"},    {"cs", "Czech"},
    {"da", "Danish"},     {"nl", "Dutch"},      {"en", "English"},    {"et", "Estonian"},
    {"fo", "Faroese"},    {"fi", "Finnish"},    {"fr", "French"},     {"de", "German"},
    {"el", "Greek"},      {"he", "Hebrew"},     {"iw", "Hebrew"},     {"hu", "Hungarian"},
    {"is", "Icelandic"},  {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},
    {"ja", "Japanese"},   {"ko", "Korean"},     {"lv", "Latvian"},    {"lt", "Lithuanian"},
    {"nb", "Norwegian"},  {"no", "Norwegian"},  {"pl", "Polish"},     {"pt", "Portuguese"},
    {"ro", "Romanian"},   {"ru", "Russian"},    {"sh", "SerboCroatian"}, {"sk", "Slovak"},
    {"sl", "Slovenian"},  {"es", "Spanish"},    {"sv", "Swedish"},    {"th", "Thai"},
    {"tr", "Turkish"},    {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
}};

// Usage analytics never stops its caller: a refused message or a failing
// client is logged and the caller goes on.
template <class F>
void Guarded(const char* op, F&& f) {
    // Catches what derives from std::exception; anything else still reaches the caller.
    try {
        f();
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("SegmentIOMaster:") + op + ": " + e.what());
    }
}

}  // namespace

// Shared by the process and unset until the coroutine launched by Start has waited a frame, so a
// context built earlier carries no address.
std::optional<std::string> SegmentIOMaster::publicIP;

// Change these before the tracker is created: the constructor takes a copy, and later changes do
// not reach an existing tracker.
SegmentIOMaster::Settings& SegmentIOMaster::DefaultSettings() {
    static Settings settings;
    return settings;
}

SegmentIOMaster::Services& SegmentIOMaster::services() { return platform::Services::Current(); }

SegmentIOMaster::Hooks& SegmentIOMaster::hooks() {
    static Hooks h;
    return h;
}

SegmentIOMaster::SegmentIOMaster() : settings(DefaultSettings()) {
    // Awake sets up the client from these fields, not from settings.
    apiKey = settings.apiKey;
    debugJJson = settings.debugJJson;
    dispatchInterval = settings.dispatchInterval;
    minBatchSize = settings.minBatchSize;
}

SegmentIOMaster& SegmentIOMaster::getInstance() {
    if (Alive(InstanceSlot())) return *InstanceSlot().get();
    engine::Engine* engine = engine::Engine::Current();
    // Not covered by Guarded, so a caller that may run without an engine must expect the exception
    // or avoid the call.
    if (!engine) throw std::logic_error("SegmentIOMaster:getInstance: no engine");
    engine::SceneObject& object = engine->CreateObject("SegmentIOMaster");
    SegmentIOMaster& tracker = object.AddComponent<SegmentIOMaster>();  // Awake registers it
    return tracker;
}

bool SegmentIOMaster::HasInstance() { return Alive(InstanceSlot()); }

void SegmentIOMaster::Awake() {
    if (!Alive(InstanceSlot())) {
        // Registered before anything else in Awake, so a getInstance call made from here on finds
        // this tracker instead of creating another. DontDestroyOnLoad then keeps it through scene
        // changes.
        InstanceSlot() = this;
        engine().DontDestroyOnLoad(gameObject());
    } else {
        // A second tracker (one placed in a scene that loads again) goes, but
        // still announces a stored long code once more, as the first did.
        engine().Destroy(gameObject());
    }

    Segmentio::Options options;
    options.DebugLogJson = debugJJson;
    options.MinBatchSize = minBatchSize;
    options.MinSendBatchInterval = static_cast<double>(dispatchInterval);
    try {
        Segmentio::Analytics::Initialize(apiKey, options);
    } catch (const std::exception& e) {
        // No client: track and screen have nowhere to go and do nothing.
        engine::Debug::LogWarning(std::string("SegmentIOMaster:Initialize: ") + e.what());
    }

    // Comes after Initialize because SetupIdentifyTraits sends through the client straight away. A
    // stored code also sets initialized, so Update goes directly to polling and never asks the
    // hook.
    if (platform::Preferences* prefs = services().preferences) {
        const std::string longCode = prefs->GetString(kLongCodeKey, "");
        if (!longCode.empty()) SetupIdentifyTraits(longCode);
    }

    if (hooks().findBuildNumber) {
        // The build number goes into contexts, not traits, so the identify call above does not
        // miss it.
        if (auto build = hooks().findBuildNumber()) androidBundleVersionCode = *build;
    }
}

void SegmentIOMaster::Start() { StartCoroutine(SetPublicIpAddress(), "SetPublicIpAddress"); }

engine::Routine SegmentIOMaster::SetPublicIpAddress() {
    co_await engine::NextFrame{};
    publicIP = "0.0.0.0";
    if (platform::Preferences* prefs = services().preferences) prefs->SetString(kLastKnownIPKey, *publicIP);
}

void SegmentIOMaster::Update() {
    // Once a code is known, each frame only gives the client its Poll.
    if (initialized) {
        Guarded("Poll", [] {
            if (auto client = Segmentio::Analytics::Client()) client->Poll();
        });
        return;
    }
    if (!hooks().findDeviceLongCode) return;
    const std::optional<std::string> code = hooks().findDeviceLongCode();
    // A missing or empty code is no error; the hook is simply asked again next frame.
    if (code && !code->empty() && userId.empty()) {
        engine::Debug::Log("Setting userID to " + SecretLogId(*code));
        SetupIdentifyTraits(*code);
    }
}

void SegmentIOMaster::SetupIdentifyTraits(const std::string& id) {
    // The code is the device's credential: only its short hash is logged.
    engine::Debug::Log("SetupIdentifyTraits " + SecretLogId(id));
    // Both are set before the client is called, so if Identify throws or there is no client, the
    // tracker still counts as initialized and Update does not try again.
    userId = id;
    initialized = true;
    Guarded("SetupIdentifyTraits", [this] {
        if (auto client = Segmentio::Analytics::Client()) client->Identify(userId, BuildTraits(), std::nullopt);
    });
}

void SegmentIOMaster::track(const std::string& eventName, const Segmentio::Model::Properties& properties,
                            bool incContext) {
    if (userId.empty()) return;
    Guarded("track", [&] {
        auto client = Segmentio::Analytics::Client();
        if (!client) return;
        std::optional<Segmentio::Model::Context> context;
        // Built at the time of the event, so it carries the address and build number known by
        // then; without incContext the client gets an empty optional.
        if (incContext) context = BuildContext();
        client->Track(userId, eventName, properties, context);
    });
}

// Follows the same rules as track: dropped without a user, a warning on failure. The event carries
// no properties.
void SegmentIOMaster::screen(const std::string& name, bool incContext) {
    if (userId.empty()) return;
    Guarded("screen", [&] {
        auto client = Segmentio::Analytics::Client();
        if (!client) return;
        std::optional<Segmentio::Model::Context> context;
        if (incContext) context = BuildContext();
        client->Screen(userId, name, Segmentio::Model::Properties{}, context);
    });
}

Segmentio::Model::Traits SegmentIOMaster::BuildTraits() const {
    // The device bridge may be absent. The texts taken from it are then empty and the language
    // becomes "Unknown", but the traits from settings are still sent.
    const platform::DeviceBridge* device = services().device;
    const std::string locale = device ? device->GetLocale() : std::string();
    Segmentio::Model::Traits traits;
    traits.Put("DeviceName", device ? device->GetBuildDevice() : std::string())
        .Put("DeviceModel", device ? device->GetBuildModel() : std::string())
        .Put("DeviceUniqueIdentifier", settings.deviceUniqueIdentifier)
        .Put("OperatingSystem", device ? device->GetOSName() + " " + device->GetOSRelease() : std::string())
        .Put("SystemLanguage ", SystemLanguageName(locale))
        .Put("BundleIdentifier", settings.bundleIdentifier)
        .Put("Version", settings.appVersion);
    return traits;
}

// Gathers what can differ between events as well as the fixed device data. As in BuildTraits, a
// missing bridge leaves its texts empty instead of stopping the event.
Segmentio::Model::Context SegmentIOMaster::BuildContext() const {
    const platform::DeviceBridge* device = services().device;
    const std::string release = device ? device->GetOSRelease() : std::string();
    const std::string locale = device ? device->GetLocale() : std::string();
    const std::string model = device ? device->GetBuildModel() : std::string();
    Segmentio::Model::Context context;
    context.SetIp(publicIP)
        .SetApp(settings.appVersion, androidBundleVersionCode)
        .SetDevice(settings.deviceUniqueIdentifier, device ? device->GetBuildManufacturer() : std::string(), model)
        .SetOS(release)
        .SetScreen(settings.screenWidth, settings.screenHeight, settings.screenDensity)
        .SetLocale(locale)
        .SetUserAgent(release, locale, model);
    return context;
}

std::string SegmentIOMaster::SystemLanguageName(const std::string& locale) {
    // Keeps the part before the first separator: "en-US" and "en_US" both give "en". Without one,
    // find_first_of returns npos and substr keeps the whole text.
    const std::string_view code = std::string_view(locale).substr(0, locale.find_first_of("-_"));
    for (const LanguageName& l : kLanguages) {
        // The comparison is exact and case-sensitive, so "EN" ends up as "Unknown", as do codes
        // not in the table.
        if (l.code == code) return std::string(l.name);
    }
    return "Unknown";
}

}  // namespace analytics
