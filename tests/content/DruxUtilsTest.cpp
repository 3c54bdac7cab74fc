/*
 * Checks texture loading, device queries, key and file name helpers and timing spans as a caller
 * sees them, with a settable device and a clock moved by hand. The image tests write real files,
 * start coroutines on a host component and step frames, while callbacks append words to one shared
 * list, so a single comparison proves both which callbacks ran and in what order. The list is
 * cleared between runs within a test. Warnings and logs are read through a capture object, which
 * has to exist before the call it watches.
 */
#include "content/DruxUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "analytics/SegmentIOMaster.h"
#include "engine/Debug.h"
#include "RuntimeFixture.h"
#include "support/ImageFixtures.h"

using content::DruxUtils;
namespace Segmentio = analytics::Segmentio;

namespace {

using Calls = std::vector<std::string>;

// Holds the component that coroutines are started on and the list their callbacks fill. Both are
// members because the callbacks can run frames after the starting call has returned and still need
// something valid to write to.
class DruxUtilsTest : public contenttest::RuntimeTest {
protected:
    DruxUtilsTest() { host = &engine.CreateObject("Tile").AddComponent<contenttest::Host>(); }

    // A failed write is recorded as a test failure but does not stop the test; the path is
    // returned either way.
    std::string Png(const std::string& name, int w = 4, int h = 3) {
        std::string error;
        const std::string path = appData.file(name);
        EXPECT_TRUE(platform::ImageEncoder::WritePng(path, w, h, testsupport::SolidPixels(w, h, 10, 20, 30), error));
        return path;
    }

    contenttest::Host* host = nullptr;
    Calls calls;
};

TEST_F(DruxUtilsTest, LoadThumbnailReadsAnImageAtOnceOrWarnsAndGivesNone) {
    const std::string path = Png("exp1.thumb", 8, 5);
    auto texture = DruxUtils::LoadThumbnail(path, DruxUtils::FORMAT_ARGB32);
    ASSERT_TRUE(texture);
    // Width and height differ, 8 against 5, so a swap of the two would show.
    EXPECT_EQ(texture->width(), 8);
    EXPECT_EQ(texture->height(), 5);

    engine::ScopedLogCapture log;
    const std::string missing = appData.file("none.thumb");
    EXPECT_FALSE(DruxUtils::LoadThumbnail(missing, DruxUtils::FORMAT_ARGB32));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "NO THUMBNAIL AT PATH " + missing + " | "));
    contenttest::WriteText(appData.file("junk.thumb"), "<html>not an image</html>");
    EXPECT_FALSE(DruxUtils::LoadThumbnail(appData.file("junk.thumb"), DruxUtils::FORMAT_ARGB32));
    // The running total is two: one for the absent file and one for this file, whose bytes are no
    // image.
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 2u);
    EXPECT_FALSE(DruxUtils::LoadThumbnail(path, DruxUtils::FORMAT_DXT1));  // other formats: none, quietly
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 2u);
}

TEST_F(DruxUtilsTest, LoadWWWLogoWaitsByTileIndexAndCallsBackInOrder) {
    const std::string path = Png("logo1.logo");
    // Declared outside the starter because the callbacks hold it by reference and run in later
    // frames, after the starter has returned.
    engine::TexturePtr got;
    auto start = [&](std::string p, int format, bool bundled, int delay) {
        host->StartCoroutine(DruxUtils::LoadWWWLogo(
            std::move(p), format,
            [&](engine::TexturePtr t) {
                got = t;
                calls.push_back(t ? "texture" : "none");
            },
            [&] { calls.push_back("cleanup"); }, [&] { calls.push_back("post"); }, false, bundled, delay));
    };

    start(path, DruxUtils::FORMAT_ARGB32, false, 4);
    Frame();         // loaded: now 4 x 0.15 s
    Frames(29);      // 0.58 s
    EXPECT_TRUE(calls.empty());
    // A frame is 0.02 s, so the 29 above end at 0.58 s, just short of the 0.6 s wait, and these
    // two bring it to 0.62 s.
    Frames(2);
    EXPECT_EQ(calls, (Calls{"cleanup", "texture", "post"}));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->wrap, engine::TextureWrap::Clamp);

    calls.clear();
    start("file://" + path, DruxUtils::FORMAT_ARGB32, true, 0);  // a bundled address is used unchanged
    Frames(2);
    EXPECT_EQ(calls, (Calls{"cleanup", "texture", "post"}));

    calls.clear();
    start(appData.file("missing.logo"), DruxUtils::FORMAT_ARGB32, false, 4);
    Frames(2);
    EXPECT_EQ(calls, (Calls{"cleanup", "none"}));  // no wait and no post-processing

    calls.clear();
    start(path, DruxUtils::FORMAT_ETC_RGB4, false, 0);
    // No frame is stepped before this check, so an unsupported format is answered within the
    // starting call itself.
    EXPECT_EQ(calls, (Calls{"cleanup", "none"}));
}

TEST_F(DruxUtilsTest, LoadWWWThumbnailUsesTheAddressUnchanged) {
    const std::string path = Png("r1.sgthumb");
    auto start = [&](std::string address, int format) {
        host->StartCoroutine(DruxUtils::LoadWWWThumbnail(
            std::move(address), format, [&](engine::TexturePtr t) { calls.push_back(t ? "texture" : "none"); },
            [&] { calls.push_back("cleanup"); }));
    };
    start("file://" + path, DruxUtils::FORMAT_ARGB32);
    EXPECT_TRUE(calls.empty());  // a load takes at least a frame
    Frame();
    EXPECT_EQ(calls, (Calls{"cleanup", "texture"}));

    calls.clear();
    start("file://" + appData.file("none"), DruxUtils::FORMAT_ARGB32);
    Frame();
    EXPECT_EQ(calls, (Calls{"cleanup", "none"}));

    calls.clear();
    // The refusal again comes before any frame, but here only the result callback runs, so a
    // caller cannot count on the cleanup for an unsupported format.
    start("file://" + path, DruxUtils::FORMAT_ETC_RGB4);
    EXPECT_EQ(calls, (Calls{"none"}));  // without the cleanup
}

TEST_F(DruxUtilsTest, DeviceCallsGoThroughTheBridge) {
    device.SetFreeMB(6144);
    EXPECT_EQ(DruxUtils::GetAvailableCapcity(), 6144);
    // With no storage figure the call throws instead of returning a number that could be taken for
    // a full disk.
    device.storage.reset();
    EXPECT_THROW(DruxUtils::GetAvailableCapcity(), std::runtime_error);

    device.batteryLevel = 0.37f;
    EXPECT_FLOAT_EQ(DruxUtils::GetBatteryLevel(), 0.37f);
    device.locale = "fr-CA";
    EXPECT_EQ(DruxUtils::GetLocale(), "fr-CA");
    EXPECT_EQ(DruxUtils::GetBuildModel(), device.buildModel);
    EXPECT_EQ(DruxUtils::GetOSRelease(), device.osRelease);
    // 1.7 is above the range and arrives at the device as 1.0.
    DruxUtils::SetScreenBrightness(1.7f);
    EXPECT_FLOAT_EQ(device.GetScreenBrightness(), 1.0f);

    engine::ScopedLogCapture log;
    // An address is logged whether or not it is opened; of these five only the http and https ones
    // reach the device.
    for (const char* url : {"https://example.com/spot?a=1", "javascript:alert(1)", "file:///etc/passwd",
                            "intent://x#Intent;end", "http://example.com/page"}) {
        DruxUtils::OpenNativeBrowser(url);
        EXPECT_TRUE(log->Contains(engine::LogLevel::Log, std::string("OpenNativeBrowser: ") + url));
    }
    EXPECT_EQ(device.openedUrls, (std::vector<std::string>{"https://example.com/spot?a=1", "http://example.com/page"}));

    // This count of milliseconds is too large for 32 bits and too fine for a float, but it is
    // below 2^53, so a double carries it exactly.
    device.jsTimestamp = 1767225600123.0;
    EXPECT_DOUBLE_EQ(DruxUtils::GetJSTimestamp(), 1767225600123.0);

    // Without a bridge the battery is unknown, and the rest is a set-up error.
    content::ContentServices::Clear();
    // These checks stay at the end, since the calls above need the bridge and this test does not
    // set it again.
    EXPECT_FLOAT_EQ(DruxUtils::GetBatteryLevel(), 0.5f);
    EXPECT_THROW(DruxUtils::GetLocale(), std::logic_error);
}

TEST_F(DruxUtilsTest, UniqueKeysUseTheAlphabet) {
    const std::string key = DruxUtils::GetUniqueKey(40);
    ASSERT_EQ(key.size(), 40u);
    EXPECT_EQ(key.find_first_not_of("abcdef1234567890"), std::string::npos);
    // With 40 characters from a set of 16, two equal keys in a row would point to a repeated
    // sequence, not to chance.
    EXPECT_NE(DruxUtils::GetUniqueKey(40), key);
}

// The part after the last slash is kept, each "?dl=1" is cut out, and then "%20" becomes a space.
// The last case shows the order: "a%2?dl=10b" loses "?dl=1", the pieces join as "a%20b", and that
// gives "a b". A link ending in a slash gives an empty name.
TEST_F(DruxUtilsTest, TrimDBFilename) {
    struct Case {
        const char* link;
        const char* name;
    };
    for (const Case& c : {Case{"https://www.dropbox.com/s/abc123/My%20File.ktx?dl=1", "My File.ktx"},
                          Case{"plain.bin", "plain.bin"}, Case{"a/b/c%20d%20e", "c d e"},
                          Case{"x.vab?dl=1?dl=1", "x.vab"}, Case{"dir/", ""},
                          Case{"a%2?dl=10b", "a b"}}) {
        EXPECT_EQ(DruxUtils::TrimDBFilename(c.link), c.name) << c.link;
    }
}

// Flattens each tracked event into one string, made of user, event name, properties as JSON and a
// mark when a context is given, so a test can compare a whole event at once. Identify and screen
// calls are accepted and dropped.
class RecordingClient final : public Segmentio::IClient {
public:
    void Identify(const std::string&, const Segmentio::Model::Traits&,
                  const std::optional<Segmentio::Model::Context>&) override {}
    void Track(const std::string& userId, const std::string& eventName, const Segmentio::Model::Properties& p,
               const std::optional<Segmentio::Model::Context>& context) override {
        tracks.push_back(userId + " " + eventName + " " + p.json().dump() + (context ? " +context" : ""));
    }
    void Screen(const std::string&, const std::string&, const Segmentio::Model::Properties&,
                const std::optional<Segmentio::Model::Context>&) override {}
    void Poll() override {}
    std::vector<std::string> tracks;
};

TEST_F(DruxUtilsTest, TheTimingSpanIsLoggedAndTrackedInWholeMilliseconds) {
    auto client = std::make_shared<RecordingClient>();
    // The factory holds the local pointer by reference, so it must not outlive this test; the
    // guard below clears it.
    Segmentio::Analytics::SetClientFactory([&](const std::string&, const Segmentio::Options&) { return client; });
    analytics::SegmentIOMaster::DefaultSettings().apiKey = "key";
    // Undoes the global analytics set-up on leaving the scope, also when a fatal assertion returns
    // early. It is declared after the client and so destroyed before it, which means the factory
    // is dropped while the pointer it refers to still exists.
    struct Reset {
        ~Reset() {
            Segmentio::Analytics::Dispose();
            Segmentio::Analytics::SetClientFactory({});
            analytics::SegmentIOMaster::DefaultSettings() = {};
        }
    } reset;

    engine::ScopedLogCapture log;
    Frame();
    DruxUtils::ResetDebugLogTime();
    clock->Advance(1.5);
    DruxUtils::DebugLogTime("Parse");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Log, "Parse: 1.5"));

    analytics::SegmentIOMaster::getInstance().SetupIdentifyTraits("DEV1");
    clock->Advance(0.2504);
    // 0.2504 s is 250.4 ms and is sent as 250. The 1.5 s logged earlier is not part of it, so the
    // plain log restarts the span too.
    DruxUtils::DebugLogTimeToGA("Native texture load", "VRESlug", "exp1");
    ASSERT_EQ(client->tracks.size(), 1u);
    EXPECT_EQ(client->tracks[0],
              R"(DEV1 VRESlug : exp1 {"category":"Performance","label":"Native texture load","value":250} +context)");
    // The span restarted.
    DruxUtils::DebugLogTime("After");
    EXPECT_TRUE(log->Contains(engine::LogLevel::Log, "After: 0"));
}

}  // namespace
