// The update notice, the update badge and the offline panel.
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "LobbyDoubles.h"
#include "binding/LaunchVersion.h"
#include "binding/ModalPanelFlags.h"
#include "binding/NetworkReachability.h"
#include "binding/VR_Gui_OfflinePanel.h"
#include "binding/VR_Gui_UpdateButton.h"
#include "binding/VR_Gui_UpdatePanel.h"
#include "content/Migration.h"

namespace bindingtest {
namespace {

using binding::VR_Gui_UpdatePanel;
using State = binding::VR_Gui_UpdatePanel::UpdatePanelState;

// Stands in for the link between the notices and the binding driver. It hands back whatever
// pointer the test stored, so it answers null until BuildScene fills it in.
class FakeSceneMaster : public engine::Component, public binding::ISceneMasterLink {
public:
    binding::BindingHandshakeMasterV2* driver = nullptr;
    binding::BindingHandshakeMasterV2* BindingDriver() const override { return driver; }
};

// Keeps only the last colour and alpha it was given. Alpha starts at -1, which matches neither the
// shown value 1 nor the hidden value 0, so an expectation on it also proves that a call arrived.
class FakeBackdrop : public engine::Component, public binding::IBackdrop {
public:
    engine::Color color{};
    float alpha = -1;
    void SetBackgroundColor(const engine::Color& c) override { color = c; }
    void SetGroupAlpha(float a) override { alpha = a; }
};

// Counts the closes but keeps only the latest enabled state, so a test can tell one close from
// several.
class FakeDragMenu : public engine::Component, public binding::IDragMenu {
public:
    int closes = 0;
    bool menuEnabled = true;
    void CloseMenu() override { ++closes; }
    void SetMenuEnabled(bool on) override { menuEnabled = on; }
};

// Writes each call down as three digits in parameter order. CloseTutorial(false, false, true)
// becomes "001", which lets a test compare the flags and the number of calls in one step.
class FakeTutorial : public engine::Component, public binding::ITutorialPanels {
public:
    std::vector<std::string> calls;
    void CloseTutorial(bool cleanUp, bool clearFirstLaunch, bool setStateClosed) override {
        calls.push_back(std::string(cleanUp ? "1" : "0") + (clearFirstLaunch ? "1" : "0") + (setStateClosed ? "1" : "0"));
        // The tests open the tutorial only through this flag, so the fake has to clear it for the
        // close to be visible to code that asks ModalPanelFlags.
        binding::ModalPanelFlags::SetTutorialOpenForTesting(false);
    }
};

// Keeps the whole sequence, so a repeated or missing projection update fails a test just as a
// wrong value does.
class FakeProjection : public engine::Component, public binding::IProjectedPanel {
public:
    std::vector<bool> calls;
    void UpdateProjection(bool menuOpen) override { calls.push_back(menuOpen); }
};

class NoticeTest : public BindingFixture {
protected:
    // LaunchVersion and ModalPanelFlags are static and outlive a fixture, so they are cleared
    // before anything in the scene can read them.
    void SetUp() override {
        BindingFixture::SetUp();
        binding::LaunchVersion::Reset();
        binding::ModalPanelFlags::Reset();
    }
    void TearDown() override {
        binding::ModalPanelFlags::Reset();
        // The offline tests install a source that captures the fixture. It has to go before the
        // fixture does, or a later network query would call into a destroyed object.
        binding::NetworkReachability::SetSource({});
        binding::LaunchVersion::Reset();
        BindingFixture::TearDown();
    }

    // The lobby parts every notice needs; the record's notices as given.
    void BuildScene(const std::string& opt, const std::string& force) {
        engine::SceneObject& scripts = engine->CreateObject("_Scripts");
        client = &scripts.AddComponent<FakeClient>();
        driver = &scripts.AddComponent<binding::BindingHandshakeMasterV2>();
        master = &scripts.AddComponent<FakeSceneMaster>();
        // The panel reaches the client's record through the scene master and its driver, so this
        // link has to be in place before the first frame runs.
        master->driver = driver;
        client->record->updateNotifOpt = opt;
        client->record->updateNotifForce = force;
        backdrop = &engine->CreateObject("Canvas_Background").AddComponent<FakeBackdrop>();
        menu = &engine->CreateObject("DragMenu").AddComponent<FakeDragMenu>();
        tutorial = &engine->CreateObject("Tutorial").AddComponent<FakeTutorial>();
    }

    // Call it after BuildScene, because it dereferences menu, which is null until then. It also
    // points projection at this panel's own fake.
    VR_Gui_UpdatePanel& AddUpdatePanel() {
        engine::SceneObject& o = engine->CreateObject("UpdatePanel");
        projection = &o.AddComponent<FakeProjection>();
        auto& p = o.AddComponent<VR_Gui_UpdatePanel>();
        p.cgUpdatePanel = &o.AddComponent<engine::CanvasGroup>();
        p.txtUpdateTitle = &engine->CreateObject("Title", &o).AddComponent<engine::Text>();
        p.txtUpdateMsg = &engine->CreateObject("Msg", &o).AddComponent<engine::Text>();
        p.txtAutocloseMsg = &engine->CreateObject("Autoclose", &o).AddComponent<engine::Text>();
        p.tBtnLater = &engine->CreateObject("Later", &o);
        p.dragMenu = binding::SeamRef<binding::IDragMenu>::Of(*menu);
        return p;
    }

    // One launch of the app: a new process over the same preferences, the
    // version bookkeeping before or after the notice's start.
    VR_Gui_UpdatePanel& Launch(const std::string& opt, const std::string& force, bool migrationFirst) {
        // The scene is rebuilt after this, so panels and fakes from an earlier launch must not be
        // used any more. The preferences carry over, and they are what one launch passes on to the
        // next.
        Relaunch();
        binding::LaunchVersion::Reset();
        BuildScene(opt, force);
        auto& p = AddUpdatePanel();
        content::Migration migration;
        // With migrationFirst the version is written before the panel has run a frame, otherwise
        // between its first and second frame. The panel has to reach the same decision either way,
        // even when curVersion already holds the new version by the time it starts.
        if (migrationFirst) migration.Run(*prefs, content::Configuration::AppVersion());
        Frame();
        if (!migrationFirst) migration.Run(*prefs, content::Configuration::AppVersion());
        Frame();
        return p;
    }

    // These are borrowed from the engine's scene and are null until BuildScene runs. The exception
    // is projection, which is set by whichever panel was added last.
    FakeClient* client = nullptr;
    binding::BindingHandshakeMasterV2* driver = nullptr;
    FakeSceneMaster* master = nullptr;
    FakeBackdrop* backdrop = nullptr;
    FakeDragMenu* menu = nullptr;
    FakeTutorial* tutorial = nullptr;
    FakeProjection* projection = nullptr;
};

TEST_F(NoticeTest, AcrossLaunchesWhicheverVersionWriterStartsFirst) {
    for (bool migrationFirst : {true, false}) {
        SCOPED_TRACE(migrationFirst ? "version bookkeeping first" : "version bookkeeping second");
        // Clears the version and the dismissal left by the previous pass, so both orders begin as
        // a first install.
        prefs->DeleteAll();

        // A first start records the version and shows the optional notice.
        auto* p = &Launch("2.2 is out", "", migrationFirst);
        EXPECT_EQ(prefs->GetString("curVersion"), content::Configuration::AppVersion());
        EXPECT_EQ(p->UpdPanState(), State::OPT);
        // The extra 0.1 s carries the clock past the 20 s limit, so the result does not hang on
        // the exact frame in which the limit falls.
        Seconds(20.1);
        EXPECT_EQ(p->UpdPanState(), State::CLOSED) << "it closes by itself after 20 s";
        // The dismissal is stored in the preferences and not just in the panel, which is why the
        // next launch finds the optional notice closed.
        EXPECT_EQ(prefs->GetInt(VR_Gui_UpdatePanel::kDismissKey), 1);

        // The same version again: no optional notice, but a forced one still opens.
        p = &Launch("2.2 is out", "", migrationFirst);
        EXPECT_EQ(p->UpdPanState(), State::CLOSED);
        p = &Launch("2.2 is out", "3.0 is required", migrationFirst);
        EXPECT_EQ(p->UpdPanState(), State::FORCE);

        // After an upgrade the optional notice shows again, once.
        prefs->SetString("curVersion", "2.0.0");
        // The stored 2.0.0 differs from the running version, so this launch counts as an upgrade
        // and the dismissal of 1 from before no longer holds.
        p = &Launch("2.2 is out", "", migrationFirst);
        EXPECT_EQ(p->UpdPanState(), State::OPT);
        EXPECT_EQ(prefs->GetString("curVersion"), content::Configuration::AppVersion());
        // Closes by hand instead of by countdown. The next launch shows that this way of closing
        // is remembered as well.
        p->CloseUpdatePanel();
        p = &Launch("2.2 is out", "", migrationFirst);
        EXPECT_EQ(p->UpdPanState(), State::CLOSED);
    }
}

TEST_F(NoticeTest, TheOptionalNoticeAndItsCountdown) {
    // In the raw string the \n is a backslash followed by the letter n. The panel has to turn the
    // pair into a real line break, which the message check below expects.
    BuildScene(R"(Version 2.2\nis out)", "");
    // Set before the panel exists, so the panel meets an open tutorial on its very first frame.
    binding::ModalPanelFlags::SetTutorialOpenForTesting(true);
    auto& p = AddUpdatePanel();
    Frames(2);
    ASSERT_EQ(p.UpdPanState(), State::OPT);
    EXPECT_EQ(tutorial->calls, (std::vector<std::string>{"001"})) << "the tutorial closes first";
    EXPECT_TRUE(binding::ModalPanelFlags::isUpdatePanelOpen());
    EXPECT_EQ(p.txtUpdateTitle->text(), "Update Available");
    EXPECT_EQ(p.txtUpdateMsg->text(), "Version 2.2\nis out");
    EXPECT_EQ(p.cgUpdatePanel->alpha(), 1.0f);
    EXPECT_TRUE(p.cgUpdatePanel->interactable);
    EXPECT_TRUE(p.cgUpdatePanel->blocksRaycasts);
    EXPECT_TRUE(p.tBtnLater->activeSelf());
    EXPECT_EQ(menu->closes, 1);
    EXPECT_FALSE(menu->menuEnabled);
    EXPECT_EQ(backdrop->color, (engine::Color{0, 0, 0, 0.4f}));
    EXPECT_EQ(backdrop->alpha, 1.0f);
    EXPECT_EQ(projection->calls, (std::vector<bool>{true}));
    EXPECT_EQ(p.txtAutocloseMsg->text(), " This message will automatically close in 20 seconds");

    // The seconds left are rounded up. After 18.01 s about 1.99 remain and read as 2, a second
    // later 0.99 reads as 1 with the singular word, and one more second passes the limit. The
    // extra 0.01 keeps each check off a whole-second boundary.
    Seconds(18.01);
    EXPECT_EQ(p.txtAutocloseMsg->text(), " This message will automatically close in 2 seconds");
    Seconds(1);
    EXPECT_EQ(p.txtAutocloseMsg->text(), " This message will automatically close in 1 second");
    EXPECT_EQ(p.UpdPanState(), State::OPT);
    Seconds(1);
    EXPECT_EQ(p.UpdPanState(), State::CLOSED);
    EXPECT_EQ(p.cgUpdatePanel->alpha(), 0.0f);
    EXPECT_FALSE(p.cgUpdatePanel->blocksRaycasts);
    EXPECT_FALSE(binding::ModalPanelFlags::isUpdatePanelOpen());
    EXPECT_TRUE(menu->menuEnabled);
    EXPECT_EQ(backdrop->alpha, 0.0f);
    EXPECT_EQ(projection->calls, (std::vector<bool>{true, false}));
    EXPECT_TRUE(p.isDismissed);
    // The record still carries the optional text, so only the dismissal keeps the panel from
    // opening again during these three seconds.
    Seconds(3);
    EXPECT_EQ(p.UpdPanState(), State::CLOSED) << "a dismissed optional notice stays closed";
}

TEST_F(NoticeTest, AForcedNoticeClosesWhenItsTextEmpties) {
    BuildScene("", "Please update now");
    auto& p = AddUpdatePanel();
    Frames(2);
    ASSERT_EQ(p.UpdPanState(), State::FORCE);
    EXPECT_EQ(p.txtUpdateTitle->text(), "Update Required");
    EXPECT_FALSE(p.tBtnLater->activeSelf());
    EXPECT_FALSE(p.txtAutocloseMsg->gameObject().activeSelf());
    EXPECT_EQ(backdrop->color, (engine::Color{0, 0, 0, 0.8f}));
    // Longer than the 20 s after which an optional notice would have closed.
    Seconds(25);
    EXPECT_EQ(p.UpdPanState(), State::FORCE) << "no countdown";
    client->record->updateNotifForce.clear();  // the version report emptied it
    Frame();
    EXPECT_EQ(p.UpdPanState(), State::CLOSED);
    // Closing a forced notice stores the same dismissal as closing an optional one.
    EXPECT_EQ(prefs->GetInt(VR_Gui_UpdatePanel::kDismissKey), 1);
}

TEST_F(NoticeTest, ADismissedOptionalNoticeNoLongerHidesAForcedOne) {
    // The stored version equals the running one, so the launch is no upgrade and the dismissal set
    // next stays in force. A differing version would bring the optional notice back.
    prefs->SetString("curVersion", content::Configuration::AppVersion());
    prefs->SetInt(VR_Gui_UpdatePanel::kDismissKey, 1);
    BuildScene("optional", "");
    auto& p = AddUpdatePanel();
    Frames(2);
    EXPECT_EQ(p.UpdPanState(), State::CLOSED);
    // Changes the live record without a new launch. The panel has to notice it while running, and
    // the forced text wins although the optional text is still set.
    client->record->updateNotifForce = "forced";
    Frame();
    EXPECT_EQ(p.UpdPanState(), State::FORCE);
    EXPECT_EQ(p.txtUpdateMsg->text(), "forced");
}

TEST_F(NoticeTest, NothingOpensWithoutASceneMaster) {
    BuildScene("optional", "");
    // Removes only the link. The client, its record and the driver remain, so the panel fails to
    // open for lack of a route to them. The master pointer must not be used after this.
    engine->DestroyImmediate(*master);
    auto& p = AddUpdatePanel();
    Frames(3);
    EXPECT_EQ(p.UpdPanState(), State::CLOSED);
}

TEST_F(NoticeTest, TheBadgeShowsWhileEitherNoticeIsReportedEvenDismissed) {
    prefs->SetInt(VR_Gui_UpdatePanel::kDismissKey, 1);
    BuildScene("", "");
    auto& badge = engine->CreateObject("Badge").AddComponent<binding::VR_Gui_UpdateButton>();
    engine::SceneObject& img = engine->CreateObject("Img");
    engine::SceneObject& txt = engine->CreateObject("Txt");
    badge.imgUpdateNotif = &img;
    badge.txtUpdateNotif = &txt;
    Frame();
    EXPECT_FALSE(img.activeSelf());
    EXPECT_FALSE(txt.activeSelf());
    // The empty rows in between check that the badge goes away again, not only that it appears.
    const std::pair<const char*, const char*> rows[] = {{"opt", ""}, {"", ""}, {"", "force"}, {"opt", "force"}, {"", ""}};
    for (const auto& [opt, force] : rows) {
        client->record->updateNotifOpt = opt;
        client->record->updateNotifForce = force;
        Frame();
        // Reads the first character of each string: "opt" gives 'o', which is true, and "" gives
        // the terminating zero, which is false.
        const bool expected = *opt || *force;
        EXPECT_EQ(img.activeSelf(), expected) << opt << "/" << force;
        EXPECT_EQ(txt.activeSelf(), expected);
    }
}

// Builds on NoticeTest for the scene, the fakes and above all the teardown, which resets the
// network source and the modal flags.
class OfflinePanelTest : public NoticeTest {
protected:
    // Needs BuildScene first, since it dereferences menu.
    binding::VR_Gui_OfflinePanel& AddOfflinePanel() {
        engine::SceneObject& o = engine->CreateObject("OfflinePanel");
        projection = &o.AddComponent<FakeProjection>();
        auto& p = o.AddComponent<binding::VR_Gui_OfflinePanel>();
        p.cgPanel = &o.AddComponent<engine::CanvasGroup>();
        p.dragMenu = binding::SeamRef<binding::IDragMenu>::Of(*menu);
        return p;
    }
    // The source reads the member each time it is asked, so a later change of network takes effect
    // without rebuilding the panel.
    void SetNetwork(binding::NetworkReachability::Kind kind) {
        network = kind;
        binding::NetworkReachability::SetSource([this] { return network; });
    }
    binding::NetworkReachability::Kind network = binding::NetworkReachability::Kind::ReachableViaLocalAreaNetwork;
};

TEST_F(OfflinePanelTest, OpensTwoSecondsAfterTheStartWhenOffline) {
    SetNetwork(binding::NetworkReachability::Kind::NotReachable);
    BuildScene("", "");
    auto& p = AddOfflinePanel();
    // The checks at 1.9 s and 2.1 s bracket the two second delay.
    Seconds(1.9);
    EXPECT_FALSE(binding::ModalPanelFlags::isOfflinePanelOpen());
    Seconds(0.2);
    EXPECT_TRUE(binding::ModalPanelFlags::isOfflinePanelOpen());
    EXPECT_EQ(p.cgPanel->alpha(), 1.0f);
    EXPECT_EQ(projection->calls, (std::vector<bool>{true}));
    EXPECT_FALSE(menu->menuEnabled);
    EXPECT_EQ(backdrop->alpha, 1.0f);
    // The network is still unreachable here, so it is the call alone that closes the panel.
    p.ClosePanel();
    EXPECT_FALSE(binding::ModalPanelFlags::isOfflinePanelOpen());
    EXPECT_EQ(p.cgPanel->alpha(), 0.0f);
    EXPECT_TRUE(menu->menuEnabled);
    EXPECT_EQ(backdrop->alpha, 0.0f);
}

TEST_F(OfflinePanelTest, WaitsForTheTutorialAndChecksTheNetworkAgain) {
    struct Row {
        const char* name;
        binding::NetworkReachability::Kind atStart;
        bool backMeanwhile;
        bool opens;
    };
    using K = binding::NetworkReachability::Kind;
    const Row rows[] = {
        {"offline throughout", K::NotReachable, false, true},
        {"network back while the tutorial was open", K::NotReachable, true, false},
        {"online on the carrier's network", K::ReachableViaCarrierDataNetwork, false, false},
        {"online on a local network", K::ReachableViaLocalAreaNetwork, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a fresh scene and cleared flags. The first row ends with the offline
        // panel open, and that static flag would otherwise leak into the second.
        Relaunch();
        binding::ModalPanelFlags::Reset();
        SetNetwork(row.atStart);
        BuildScene("", "");
        binding::ModalPanelFlags::SetTutorialOpenForTesting(true);
        AddOfflinePanel();
        // Well past the two second delay, so only the open tutorial can be holding the panel back.
        Seconds(5);
        EXPECT_FALSE(binding::ModalPanelFlags::isOfflinePanelOpen()) << "not while the tutorial is open";
        // The network has to return before the tutorial flag drops, because the panel checks again
        // once the tutorial is closed. In the second row that check finds a connection and nothing
        // opens.
        if (row.backMeanwhile) SetNetwork(K::ReachableViaLocalAreaNetwork);
        binding::ModalPanelFlags::SetTutorialOpenForTesting(false);
        Frames(2);
        EXPECT_EQ(binding::ModalPanelFlags::isOfflinePanelOpen(), row.opens);
    }
}

}  // namespace
}  // namespace bindingtest
