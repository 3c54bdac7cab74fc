// The deep-link wrapper: the first launch routes its link's parameters to the
// active scene's entry points and reports the install once; later launches
// only log. And the link text the app hands to the kit.
#include <gtest/gtest.h>

#include "StandaloneFixture.h"
#include "standalone/Branchy.h"

namespace stdltest {
namespace {

using standalone::LinkProperties;
using Params = std::vector<std::pair<std::string, std::string>>;

// Answers inside InitSession, before it returns, with whatever the test has stored. The answer
// therefore has to be set before the launch. Its fields keep their values between sessions.
class FakeKit final : public standalone::DeepLinkKit {
public:
    std::optional<LinkProperties> properties;
    std::optional<std::string> error;
    int sessions = 0;
    void InitSession(Callback callback) override {
        ++sessions;
        callback(std::nullopt, properties, error);
    }
};

class BranchyTest : public StandaloneTest {
protected:
    void SetUp() override {
        AddStubScenes();
        // A scene with a single plain object, for a launch outside the scenes that react to links.
        engine.AddScene("Elsewhere", [](engine::Engine& e) { e.CreateObject("Nothing"); });
        // Installed hands out a reference to a shared slot, which must hold the fake before a
        // launch starts a session.
        standalone::DeepLinkKit::Installed() = kit;
    }
    // A launch with `firstLaunch` stored (none: absent) in scene `scene`.
    standalone::Branchy& Launch(std::optional<int> firstLaunch, int scene) {
        // The stored value has to be in place before the component starts. With no value given
        // nothing is written, which is how a first launch looks once the preferences are empty.
        if (firstLaunch) prefs->SetInt(standalone::Branchy::kFirstLaunchKey, *firstLaunch);
        Open(scene);
        auto& b = engine.CreateObject("Branchy").AddComponent<standalone::Branchy>();
        // The component starts its session during this frame, so the kit's answer has already
        // arrived when Launch returns.
        Frame();
        return b;
    }
    std::size_t InstallEvents() const {
        std::size_t n = 0;
        // Adds 1 for each match; the default covers messages that carry no category.
        for (const auto& m : tracker->messages) n += m.properties.value("category", "") == "Install App";
        return n;
    }

    std::shared_ptr<FakeKit> kit = std::make_shared<FakeKit>();
};

struct LinkCase {
    const char* what;
    std::optional<Params> params;  // none: the kit answers with an error
    int scene;
    const char* vreSlug;           // what the experience entry received ("": none)
    const char* lsCode;            // what the live-session entry recorded ("": none)
    bool direct;                   // the install is reported as direct after 10 s
};

TEST_F(BranchyTest, TheFirstLaunchRoutesEachParameterOnceAndReportsTheInstallOnce) {
    // Routing goes by a parameter's value, not its key. In the two viewer and other scene cases
    // nothing is recorded as opened, yet the link still counts, so the install is not direct.
    const LinkCase cases[] = {
        {"experience", Params{{"$marketing", "vre_slug-demo-harbour"}}, 0, "demo-harbour", "", false},
        {"session with name", Params{{"p", "code-X7_name-Ann Lee"}}, 0, "", "X7", false},
        // One parameter opens one thing, even when it reads as both.
        {"experience whose slug begins with code", Params{{"p", "vre_slug-codex"}}, 0, "codex", "", false},
        {"other values", Params{{"p", "hello"}, {"q", "codeless"}}, 0, "", "codeless", false},
        {"empty map", Params{}, 0, "", "", true},
        {"error", std::nullopt, 0, "", "", true},
        {"unrelated value", Params{{"p", "hello"}}, 0, "", "", true},
        {"viewer scene", Params{{"p", "vre_slug-demo-gallery"}}, 1, "", "", false},
        {"another scene", Params{{"p", "vre_slug-demo-gallery"}}, 2, "", "", false},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        // These values outlive a launch. Without clearing them a case could pass on its
        // predecessor's results, and the cleared preferences are also what makes every case a
        // first launch.
        Utils::ResetForTests();
        prefs->DeleteAll();
        tracker->messages.clear();
        kit->properties.reset();
        kit->error.reset();
        if (c.params) {
            kit->properties = LinkProperties{};
            kit->properties->controlParams = *c.params;
        } else {
            kit->error = "no network";
        }
        auto& b = Launch(std::nullopt, c.scene);
        // Reading with a default of 1 makes a missing key fail: the launch itself must have stored
        // 0.
        EXPECT_EQ(prefs->GetInt(standalone::Branchy::kFirstLaunchKey, 1), 0);
        if (c.scene == 1) {
            EXPECT_EQ(master()->ViewState(), State::VRE_PARSING);
        }
        // Runs just past the 10 s after which an install without a link is reported as direct, so
        // a second, late report would be counted too.
        RunFor(10.1);
        EXPECT_EQ(b.hasDeeplinked, !c.direct);
        EXPECT_EQ(Utils::vreSlug, c.vreSlug);
        EXPECT_EQ(Utils::lsSessionCode, c.lsCode);
        EXPECT_EQ(InstallEvents(), 1u);
        if (c.direct) {
            const auto install = tracker->Named("Install");
            ASSERT_EQ(install.size(), 1u);
            EXPECT_EQ(install[0].properties["label"], "Direct");
            EXPECT_TRUE(install[0].properties["value"].is_number_float());
        } else {
            // The entry points send messages of their own, so only those in the install category
            // are checked for the label.
            for (const auto& m : tracker->messages) {
                if (m.properties.value("category", "") == "Install App") {
                    EXPECT_EQ(m.properties["label"], "Deeplink");
                }
            }
        }
        // The component has to be gone before the next case launches another one; b must not be
        // used after this.
        engine.Destroy(b.gameObject());
        Frame();
    }
}

TEST_F(BranchyTest, ASessionLinkCarriesTheDisplayNameToTheEntryPoint) {
    kit->properties = LinkProperties{};
    kit->properties->controlParams = {{"p", "code-X7_name-Ann Lee"}};
    Launch(std::nullopt, 0);
    // The entry point receives the code and the name joined as one text, in the form the event
    // name shows.
    EXPECT_EQ(tracker->Named("LS:X7&name=Ann Lee").size(), 1u);
    EXPECT_EQ(tracker->Named("LS:X7&name=Ann Lee")[0].properties["label"], "scheme");
    // The name is looked up in the preferences only after a second of running, not straight after
    // the launch.
    RunFor(1.1);
    EXPECT_EQ(Pref(Utils::kLsNameKey), "Ann Lee");
}

TEST_F(BranchyTest, LaterLaunchesNeverRouteNorReport) {
    kit->properties = LinkProperties{};
    kit->properties->controlParams = {{"p", "vre_slug-demo-harbour"}};
    // A stored 0 marks the first launch as past, so the kit's perfectly usable link must be
    // ignored.
    auto& b = Launch(0, 0);
    EXPECT_EQ(kit->sessions, 1);  // the session still starts
    RunFor(10.5);
    EXPECT_FALSE(b.hasDeeplinked);
    EXPECT_EQ(Utils::vreSlug, "");
    EXPECT_TRUE(tracker->messages.empty());
}

TEST(LinkTextTest, TheLinkTextReadsAsOrderedPairs) {
    using standalone::TextLinkKit;
    EXPECT_EQ(TextLinkKit::ParseParameters(""), Params{});
    // The pairs keep the order of the text, z before a, which a sorted map would lose. Order
    // matters because routing goes through the parameters in turn.
    EXPECT_EQ(TextLinkKit::ParseParameters("z=code-A_name-B%20C&a=vre_slug-x"),
              (Params{{"z", "code-A_name-B C"}, {"a", "vre_slug-x"}}));
    // Splitting comes before decoding, so the escaped ampersand stays inside the value, and only
    // the first equals sign separates key from value. A plus sign reads as a space.
    EXPECT_EQ(TextLinkKit::ParseParameters("k=a+b%26c="), (Params{{"k", "a b&c="}}));
    // In order: no equals sign, an empty key, an escape cut short, an escape that isn't
    // hexadecimal, an empty pair between two ampersands, and an encoded zero byte. One bad pair
    // rejects the whole text.
    for (const char* bad : {"novalue", "=x", "k=%2", "k=%zz", "a=1&&b=2", "k=%00"}) {
        EXPECT_FALSE(TextLinkKit::ParseParameters(bad)) << bad;
    }
    TextLinkKit kit("k=%zz");
    std::optional<std::string> error;
    // Malformed text is reported through the callback's error, and before InitSession returns,
    // since the check follows at once.
    kit.InitSession([&](const auto&, const auto&, const std::optional<std::string>& e) { error = e; });
    EXPECT_TRUE(error);
}

}  // namespace
}  // namespace stdltest
