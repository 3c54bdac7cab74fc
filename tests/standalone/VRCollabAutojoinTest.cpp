// The lobby's live-session auto-join: which offers it takes, the cool-down
// after a join, the session left last, and the polling while a render is viewed.
#include <gtest/gtest.h>

#include "StandaloneFixture.h"
#include "standalone/VRCollabAutojoin.h"
#include "viewer/BindingDriverPort.h"
#include "viewer/VR_SceneMaster.h"

namespace stdltest {
namespace {

class FakeDriver : public engine::Component, public viewer::BindingDriverPort {
public:
    int collabChecks = 0;
    std::shared_ptr<binding::BindingDeviceIdentifier> record = std::make_shared<binding::BindingDeviceIdentifier>();

    void StartUp() override {}
    void InitiateBind(bool) override {}
    void InitiateRebind() override {}
    void ResetBindingPanel() override {}
    void CheckIsCollabMode() override { ++collabChecks; }
    binding::VRBH_State GetBindingState() const override { return binding::VRBH_State::BOUND; }
    std::shared_ptr<binding::BindingDeviceIdentifier> GetDeviceIdentifier() const override { return record; }
};

class AutojoinTest : public StandaloneTest {
protected:
    void SetUp() override {
        engine::SceneObject& scripts = engine.CreateObject("_Scripts");
        driver = &scripts.AddComponent<FakeDriver>();
        sm = &scripts.AddComponent<viewer::VR_SceneMaster>();
        sm->bindingHandshake = viewer::Link<viewer::BindingDriverPort>(*driver);
        // Only its state and record are read here.
        sm->SetEnabled(false);
        sm->sceneState = device::VRSceneState::VR_LOBBY;
        loader = &engine.CreateObject(standalone::kIntentObjectName).AddComponent<standalone::StandaloneViewSceneLoader>();
        autojoin = &engine.CreateObject("Autojoin").AddComponent<standalone::VRCollabAutojoin>();
        autojoin->sceneMaster = sm;
        Frame();
    }
    void Offer(const std::string& mode, const std::string& code, const std::string& room = "room-a") {
        driver->record->session_mode = mode;
        driver->record->session_code = code;
        driver->record->ziview = room;
    }
    bool Joining() const { return loader->IsTransitionRunning(); }
    void ResetJoin() {
        loader->StopAllCoroutines();
        Utils::lsSessionCode.clear();
    }

    FakeDriver* driver = nullptr;
    viewer::VR_SceneMaster* sm = nullptr;
    standalone::StandaloneViewSceneLoader* loader = nullptr;
    standalone::VRCollabAutojoin* autojoin = nullptr;
};

TEST_F(AutojoinTest, OnlyACollaborateOfferWithACodeIsJoined) {
    struct Case {
        const char* mode;
        const char* code;
        bool joins;
    };
    const Case cases[] = {{"kiosk", "K1", false}, {"collaborate", "", false}, {"collaborate", "C1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.code);
        ResetJoin();
        autojoin->isConnecting = false;
        Offer(c.mode, c.code);
        Frame();
        EXPECT_EQ(Joining(), c.joins);
        EXPECT_EQ(Utils::lsSessionCode, c.joins ? c.code : "");
        EXPECT_EQ(autojoin->isConnecting, c.joins);
    }
    // The join does not depend on the deep-link switch.
    ResetJoin();
    autojoin->isConnecting = false;
    Utils::allowDeeplinks = false;
    Offer("collaborate", "C2");
    Frame();
    EXPECT_TRUE(Joining());
}

TEST_F(AutojoinTest, AJoinCoolsDownForAHundredFramesAndSkipsTheSessionLeftLast) {
    Offer("collaborate", "C1");
    Frame();
    ASSERT_TRUE(autojoin->isConnecting);
    ResetJoin();
    // Frames 1 to 100 count; the 101st clears the flag; checks resume on the frame after.
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_TRUE(autojoin->isConnecting);
    Frame();
    EXPECT_FALSE(autojoin->isConnecting);
    EXPECT_FALSE(Joining());
    Frame();
    EXPECT_TRUE(Joining());

    // The session just left is not joined again; a new code of the device is.
    ResetJoin();
    autojoin->isConnecting = false;
    Utils::lsLastAutoJoinedSessionCode = "C1";
    Frame();
    EXPECT_FALSE(Joining());
    Offer("collaborate", "C9");
    Frame();
    EXPECT_TRUE(Joining());
}

TEST_F(AutojoinTest, WhileARenderIsViewedOnePollingLoopAsksEveryFiveSeconds) {
    sm->sceneState = device::VRSceneState::VRE_FPR;
    Frame();
    EXPECT_EQ(driver->collabChecks, 1);
    EXPECT_TRUE(autojoin->isAutoPolling);
    RunFor(4.9);
    EXPECT_EQ(driver->collabChecks, 1);  // one loop, however many frames started it
    RunFor(0.2);
    EXPECT_EQ(driver->collabChecks, 2);
    // An offer that arrives is seen by the loop's next check.
    Offer("collaborate", "C5");
    RunFor(4.7);
    EXPECT_FALSE(Joining());
    RunFor(0.4);
    EXPECT_TRUE(Joining());
    EXPECT_EQ(driver->collabChecks, 3);

    // Leaving the viewing state ends the loop at its next wake-up.
    ResetJoin();
    autojoin->isConnecting = false;
    sm->sceneState = device::VRSceneState::VR_PANEL_INFO;
    Utils::lsLastAutoJoinedSessionCode = "C5";
    RunFor(5.1);
    EXPECT_FALSE(autojoin->isAutoPolling);
    EXPECT_EQ(driver->collabChecks, 3);
}

}  // namespace
}  // namespace stdltest
