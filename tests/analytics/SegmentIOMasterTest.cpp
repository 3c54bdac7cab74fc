/*
 * Checks the analytics tracker against client doubles that record messages or throw instead of
 * sending. The fixture fills the tracker's static settings, services and client factory, and
 * getInstance then creates the tracker in a test engine. A user id makes it identify and lets
 * track, screen and the poll of each frame through; the id comes from the preferences, from a hook
 * asked during frames or from a direct call. The statics outlive a test, so the fixture resets
 * them at the end.
 */
#include "analytics/SegmentIOMaster.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/SecretLogId.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/FakeDeviceBridge.h"
#include "platform/PreferencesStore.h"
#include "support/TempDir.h"

using analytics::SegmentIOMaster;
namespace Segmentio = analytics::Segmentio;
using Segmentio::Model::Properties;

namespace {

// The client double: keeps every message as compact JSON text.
class RecordingClient final : public Segmentio::IClient {
public:
    struct Message {
        std::string kind;
        std::string userId;
        std::string name;
        std::string body;  // traits or properties
        // Unset when the call passed no context, which is not the same as an empty one.
        std::optional<std::string> context;
    };
    void Identify(const std::string& userId, const Segmentio::Model::Traits& traits,
                  const std::optional<Segmentio::Model::Context>& context) override {
        Add("identify", userId, "", traits, context);
    }
    void Track(const std::string& userId, const std::string& eventName, const Properties& properties,
               const std::optional<Segmentio::Model::Context>& context) override {
        Add("track", userId, eventName, properties, context);
    }
    void Screen(const std::string& userId, const std::string& name, const Properties& properties,
                const std::optional<Segmentio::Model::Context>& context) override {
        Add("screen", userId, name, properties, context);
    }
    void Poll() override { ++polls; }

    std::vector<Message> messages;
    int polls = 0;

private:
    // Traits and properties both arrive as their common base. The dump keeps the keys in the order
    // they were put, so tests can compare whole strings.
    void Add(const char* kind, const std::string& userId, const std::string& name,
             const Segmentio::Model::Props& body, const std::optional<Segmentio::Model::Context>& context) {
        messages.push_back({kind, userId, name, body.json().dump(),
                            context ? std::optional<std::string>(context->json().dump()) : std::nullopt});
    }
};

class SegmentIOMasterTest : public ::testing::Test {
protected:
    SegmentIOMasterTest() {
        std::string error;
        // The store lives in a temporary directory, so a code stored by one test does not reach
        // another.
        prefs = platform::PreferencesStore::Open(tmp.file("prefs.db"), error);
        device.buildDevice = "phone-1";
        device.buildModel = "X100";
        device.buildManufacturer = "Maker";
        device.osName = "Android";
        device.osRelease = "8.1.0";
        // Shows up in two forms: unchanged in the context, and as the language name French in the
        // traits.
        device.locale = "fr-CA";
        SegmentIOMaster::services() = {};
        // The services hold plain pointers to members of this fixture, so the destructor must
        // clear them before those members are destroyed.
        SegmentIOMaster::services().preferences = prefs.get();
        SegmentIOMaster::services().device = &device;
        SegmentIOMaster::Settings settings;
        settings.apiKey = "write-key-from-settings";
        settings.appVersion = "2.1.0";
        settings.bundleIdentifier = "zirko.viewer";
        settings.deviceUniqueIdentifier = "dev-uid";
        settings.screenWidth = 1920;
        settings.screenHeight = 1080;
        settings.screenDensity = 420.5f;
        SegmentIOMaster::DefaultSettings() = settings;
        // Runs when the tracker sets up its client. It keeps the arguments for the tests and hands
        // out the shared double, so a test reads the messages through its own pointer.
        Segmentio::Analytics::SetClientFactory([this](const std::string& secret, const Segmentio::Options& options) {
            secretSeen = secret;
            optionsSeen = options;
            return client;
        });
    }
    ~SegmentIOMasterTest() override {
        // This body runs before the members are destroyed. The client, factory, services and hooks
        // that refer to the fixture are therefore gone when the engine is taken down.
        Segmentio::Analytics::Dispose();
        Segmentio::Analytics::SetClientFactory({});
        SegmentIOMaster::services() = {};
        SegmentIOMaster::hooks() = {};
        SegmentIOMaster::DefaultSettings() = {};
        // The start routine sets this static. A value left over would break the test that expects
        // a null address at first.
        SegmentIOMaster::publicIP.reset();
    }

    void Frame() {
        // Time moves before the step, so the step already sees the 0.02 s gone by.
        clock.Advance(0.02);
        engine.Step();
    }

    static Properties Three(const std::string& category) {
        Properties p;
        p.Put("category", category).Put("label", "Debug").Put("value", 0);
        return p;
    }

    testsupport::TempDir tmp;
    std::unique_ptr<platform::PreferencesStore> prefs;
    platform::FakeDeviceBridge device;
    std::shared_ptr<RecordingClient> client = std::make_shared<RecordingClient>();
    std::string secretSeen;
    Segmentio::Options optionsSeen;
    // The engine is built on this clock, so the clock is declared first and destroyed after it.
    engine::ManualClock clock;
    engine::Engine engine{clock};
};

TEST_F(SegmentIOMasterTest, EventsBeforeTheUserIdAreDroppedNotQueued) {
    SegmentIOMaster& tracker = SegmentIOMaster::getInstance();
    // The factory has already run, so creating the tracker sets up the client even without a user
    // id.
    EXPECT_EQ(secretSeen, "write-key-from-settings");
    EXPECT_EQ(optionsSeen.MinBatchSize, 2);
    EXPECT_DOUBLE_EQ(optionsSeen.MinSendBatchInterval, 60.0);

    tracker.track("Early", Three("Binding"), true);
    tracker.screen("Welcome", true);
    Frame();
    EXPECT_TRUE(client->messages.empty());
    EXPECT_EQ(client->polls, 0);  // not ready: no polling either

    // Sets the id and identifies at once. The two early calls are not sent afterwards, so the
    // count below is one identify plus two tracks.
    tracker.SetupIdentifyTraits("LONGCODE1");
    tracker.track("Late", Three("Binding"), true);
    tracker.track("Late", Three("Binding"), true);  // nothing is de-duplicated
    ASSERT_EQ(client->messages.size(), 3u);
    EXPECT_EQ(client->messages[0].kind, "identify");
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(client->messages[i].kind, "track");
        EXPECT_EQ(client->messages[i].userId, "LONGCODE1");
        EXPECT_EQ(client->messages[i].name, "Late");
        EXPECT_EQ(client->messages[i].body, R"js({"category":"Binding","label":"Debug","value":0})js");
    }
    Frame();
    Frame();
    // One poll per frame, now that there is a user id.
    EXPECT_EQ(client->polls, 2);
}

TEST_F(SegmentIOMasterTest, StoredLongCodeIdentifiesWithTheTraitsAtCreation) {
    // Stored before getInstance, because the tracker looks for the code while it is created.
    prefs->SetString(SegmentIOMaster::kLongCodeKey, "STORED42");
    engine::ScopedLogCapture log;
    SegmentIOMaster& tracker = SegmentIOMaster::getInstance();
    EXPECT_TRUE(tracker.initialized);
    EXPECT_EQ(tracker.userId, "STORED42");
    // The code is the device's credential: the log shows its short hash only.
    EXPECT_TRUE(log->Contains(engine::LogLevel::Log, "SetupIdentifyTraits " + analytics::SecretLogId("STORED42")));
    EXPECT_FALSE(log->Contains("STORED42"));
    ASSERT_EQ(client->messages.size(), 1u);
    const auto& identify = client->messages[0];
    EXPECT_EQ(identify.kind, "identify");
    EXPECT_EQ(identify.userId, "STORED42");
    EXPECT_FALSE(identify.context);  // identify carries no context
    // OperatingSystem joins the device's name and release with a space. The key for the language
    // itself ends in a space, and the comparison is exact.
    EXPECT_EQ(identify.body,
              R"js({"DeviceName":"phone-1","DeviceModel":"X100","DeviceUniqueIdentifier":"dev-uid",)js"
              R"js("OperatingSystem":"Android 8.1.0","SystemLanguage ":"French","BundleIdentifier":"zirko.viewer",)js"
              R"js("Version":"2.1.0"})js");
}

TEST_F(SegmentIOMasterTest, FirstRunIdentifiesOnceTheBindingClientHasACode) {
    std::optional<std::string> code;
    // Captures the code by reference, so the test changes what the binding client reports between
    // frames.
    SegmentIOMaster::hooks().findDeviceLongCode = [&] { return code; };
    SegmentIOMaster& tracker = SegmentIOMaster::getInstance();
    // No value and an empty code are both passed over, and the tracker asks again in the next
    // frame.
    Frame();
    code = "";  // a record without a code yet
    Frame();
    EXPECT_TRUE(client->messages.empty());

    engine::ScopedLogCapture log;
    code = "FRESHCODE";
    Frame();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Log, "Setting userID to " + analytics::SecretLogId("FRESHCODE")));
    EXPECT_FALSE(log->Contains("FRESHCODE"));
    ASSERT_EQ(client->messages.size(), 1u);
    EXPECT_EQ(client->messages[0].userId, "FRESHCODE");
    EXPECT_EQ(tracker.userId, "FRESHCODE");
    // Taken after the identifying frame, so the check does not depend on whether that frame also
    // polled.
    const int pollsBefore = client->polls;
    Frame();
    Frame();
    EXPECT_EQ(client->polls, pollsBefore + 2);
    EXPECT_EQ(client->messages.size(), 1u);  // identified once

    // A new code from the binding client (after an unbind) changes the id of later messages.
    tracker.SetupIdentifyTraits("NEWCODE");
    tracker.track("Unbind", Three("Binding"), true);
    EXPECT_EQ(client->messages.back().userId, "NEWCODE");
}

TEST_F(SegmentIOMasterTest, SecondTrackerRemovesItselfAndTheFirstStaysInUse) {
    engine.AddScene("Lobby", [](engine::Engine& e) { e.CreateObject("Lobby"); });
    engine.AddScene("Standalone", [](engine::Engine& e) { e.CreateObject("Standalone"); });
    // The tracker is created inside scene 0, so the later load of scene 1 would remove it if it
    // were an ordinary scene object.
    engine.LoadScene(0);
    Frame();
    prefs->SetString(SegmentIOMaster::kLongCodeKey, "STORED42");
    SegmentIOMaster& first = SegmentIOMaster::getInstance();
    ASSERT_EQ(client->messages.size(), 1u);

    engine::SceneObject& placed = engine.CreateObject("SegmentIOMaster (scene)");
    // Creation runs inside AddComponent, so the second identify is there before a frame has
    // passed. The removal takes effect with the next frame.
    placed.AddComponent<SegmentIOMaster>();
    EXPECT_EQ(client->messages.size(), 2u);  // one more identify
    EXPECT_EQ(client->messages[1].kind, "identify");
    Frame();
    EXPECT_EQ(engine.Find("SegmentIOMaster (scene)"), nullptr);
    // The leaving tracker must not clear or replace the instance that getInstance returns.
    EXPECT_EQ(&SegmentIOMaster::getInstance(), &first);

    engine.LoadScene(1);
    Frame();
    ASSERT_NE(engine.Find("SegmentIOMaster"), nullptr);  // kept across the load
    EXPECT_EQ(&SegmentIOMaster::getInstance(), &first);
}

TEST_F(SegmentIOMasterTest, ContextAndScreenMessages) {
    SegmentIOMaster& tracker = SegmentIOMaster::getInstance();
    tracker.SetupIdentifyTraits("C1");

    // Before the start routine has run the address is null.
    tracker.screen("Welcome", true);
    // Reading through an unset optional is undefined, so the test stops here if the context is
    // missing.
    ASSERT_TRUE(client->messages.back().context);
    EXPECT_EQ(client->messages.back().body, "{}");  // never absent
    // The text up to null is exactly ten characters long, which leaves the rest of the context out
    // of the comparison.
    EXPECT_EQ(client->messages.back().context->substr(0, 10), R"js({"ip":null)js");

    Frame();  // Start: the routine waits one frame
    Frame();
    EXPECT_EQ(SegmentIOMaster::publicIP, "0.0.0.0");
    // The start routine also writes the address to the preferences, so it is kept beyond this run.
    EXPECT_EQ(prefs->GetString(SegmentIOMaster::kLastKnownIPKey), "0.0.0.0");

    tracker.screen("Detail", true);
    EXPECT_EQ(client->messages.back().kind, "screen");
    EXPECT_EQ(client->messages.back().name, "Detail");
    // Without a build number hook the build is empty and the version reads 2.1.0 (). The density
    // 420.5 is exact as a float and prints without stray digits. The user agent repeats the fake
    // device's release, locale and model.
    EXPECT_EQ(*client->messages.back().context,
              R"js({"ip":"0.0.0.0","app":{"version":"2.1.0 ()","name":"Zirko Viewer","build":""},)js"
              R"js("device":{"id":"dev-uid","manufacturer":"Maker","model":"X100","type":"android"},)js"
              R"js("os":{"version":"8.1.0","name":"Android"},"screen":{"width":1920,"height":1080,"density":420.5},)js"
              R"js("locale":"fr-CA","userAgent":"GoogleAnalytics/10.2.98 (Linux; U; Android 8.1.0;fr-CA; X100)"})js");

    tracker.track("NoContext", Three("X"), false);
    EXPECT_FALSE(client->messages.back().context);
}

TEST_F(SegmentIOMasterTest, BuildNumberComesFromTheInfoPanelHook) {
    // Set before getInstance, because the tracker asks for the number while it is created.
    SegmentIOMaster::hooks().findBuildNumber = [] { return std::optional<std::string>("417"); };
    SegmentIOMaster& tracker = SegmentIOMaster::getInstance();
    EXPECT_EQ(tracker.androidBundleVersionCode, "417");
    const std::string context = tracker.BuildContext().json().dump();
    // Looks for the app part alone inside the whole text, so this test does not depend on the
    // other fields.
    EXPECT_NE(context.find(R"js("app":{"version":"2.1.0 (417)","name":"Zirko Viewer","build":"417"})js"),
              std::string::npos)
        << context;
}

TEST_F(SegmentIOMasterTest, WithoutAWriteKeyThereIsNoClientAndNothingIsSent) {
    // Overrides the fixture's key. It must come before getInstance, since the tracker reads the
    // settings when it is created.
    SegmentIOMaster::DefaultSettings().apiKey.clear();
    engine::ScopedLogCapture log;
    SegmentIOMaster& tracker = SegmentIOMaster::getInstance();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning,
                              "SegmentIOMaster:Initialize: Please supply a valid secret to initialize."));
    EXPECT_FALSE(Segmentio::Analytics::Client());
    // A user id alone is not enough: with no client these calls return without sending or failing.
    tracker.SetupIdentifyTraits("C1");
    tracker.track("E", Three("X"), true);
    tracker.screen("S", true);
    Frame();
    EXPECT_TRUE(client->messages.empty());
}

TEST(SegmentioPropertiesTest, PutChainsKeepsOrderAndRefusesADuplicateKey) {
    Properties p;
    // Put returns the object itself, which allows the chain. The 64-bit value must print as a
    // plain integer.
    p.Put("category", "Performance").Put("label", "Native texture load").Put("value", std::int64_t{1234});
    EXPECT_EQ(p.json().dump(), R"js({"category":"Performance","label":"Native texture load","value":1234})js");
    // The refused key leaves the object as it was, so the size and the first label are checked
    // again below.
    EXPECT_THROW(p.Put("label", "again"), std::invalid_argument);
    EXPECT_EQ(p.size(), 3u);
    EXPECT_EQ(p.json()["label"], "Native texture load");  // the first value stays
}

TEST(SegmentioLanguageTest, LocaleToLanguageName) {
    struct Case {
        const char* locale;
        const char* name;
    };
    // The part before the hyphen or underscore decides, so fr-CA gives French whatever the region.
    // A code without a known name and an empty locale both give Unknown.
    for (const Case& c : {Case{"en-US", "English"}, Case{"fr-CA", "French"}, Case{"de", "German"},
                          Case{"pt_BR", "Portuguese"}, Case{"xx-YY", "Unknown"}, Case{"", "Unknown"}}) {
        EXPECT_EQ(SegmentIOMaster::SystemLanguageName(c.locale), c.name) << c.locale;
    }
}

}  // namespace

namespace {

// Fails in each method with a text of its own, so the log tells which tracker method caught the
// exception. The thrown types all derive from std::exception.
class ThrowingClient final : public Segmentio::IClient {
public:
    void Identify(const std::string&, const Segmentio::Model::Traits&,
                  const std::optional<Segmentio::Model::Context>&) override {
        throw std::runtime_error("disk full");
    }
    void Track(const std::string&, const std::string&, const Properties&,
               const std::optional<Segmentio::Model::Context>&) override {
        throw std::invalid_argument("Please supply a valid eventName to Track.");
    }
    void Screen(const std::string&, const std::string&, const Properties&,
                const std::optional<Segmentio::Model::Context>&) override {
        throw std::invalid_argument("Please supply a valid name to Screen.");
    }
    void Poll() override { throw std::runtime_error("poll broke"); }
};

TEST_F(SegmentIOMasterTest, ClientErrorsAreLoggedAndNeverReachTheCaller) {
    // Replaces the fixture's factory. This must happen before the tracker is created, because that
    // is when it gets its client.
    Segmentio::Analytics::SetClientFactory(
        [](const std::string&, const Segmentio::Options&) { return std::make_shared<ThrowingClient>(); });
    prefs->SetString(SegmentIOMaster::kLongCodeKey, "STORED42");
    engine::ScopedLogCapture log;
    SegmentIOMaster* tracker = nullptr;
    // Creation identifies with the stored code, so the first exception is thrown inside
    // getInstance. A pointer takes the result because a reference cannot be bound after its
    // declaration.
    ASSERT_NO_THROW(tracker = &SegmentIOMaster::getInstance());
    EXPECT_EQ(tracker->userId, "STORED42");  // the id is set although identify failed
    EXPECT_NO_THROW(tracker->track("", Three("X"), true));
    EXPECT_NO_THROW(tracker->screen("", true));
    // The frame polls the client, so this exception starts inside the engine's step and must be
    // caught there.
    EXPECT_NO_THROW(Frame());
    // Each line joins the tracker method and the exception's text. Two of the throwing calls above
    // used an empty name, which the tracker hands on to the client unchecked.
    for (const char* line : {"SegmentIOMaster:SetupIdentifyTraits: disk full",
                             "SegmentIOMaster:track: Please supply a valid eventName to Track.",
                             "SegmentIOMaster:screen: Please supply a valid name to Screen.",
                             "SegmentIOMaster:Poll: poll broke"}) {
        EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, line)) << line;
    }
}

}  // namespace
