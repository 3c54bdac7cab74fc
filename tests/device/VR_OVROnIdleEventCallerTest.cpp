#include "device/VR_OVROnIdleEventCaller.h"

#include "GazeFixture.h"
#include "NeighbourDoubles.h"
#include "device/VRTouchControls.h"
#include "device/VR_SDKWrapper.h"

using device::VR_OVROnIdleEventCaller;
using engine::Quat::Euler;

namespace {

// One fixed step per frame.
constexpr double kStep = 0.02;

class IdleTest : public devicetest::GazeTest {
protected:
    devicetest::Calls calls;
    devicetest::FakeCatalogue* catalogue = nullptr;
    device::VRTouchControls* controls = nullptr;
    VR_OVROnIdleEventCaller* idle = nullptr;
    int idleEvents = 0;
    int activeEvents = 0;

    IdleTest() { catalogue = &engine.CreateObject("VREMaster").AddComponent<devicetest::FakeCatalogue>(calls); }

    void AddControls() { controls = &engine.CreateObject("TouchControls").AddComponent<device::VRTouchControls>(); }
    void AddDetector() {
        auto& o = engine.CreateObject("Idle");
        o.SetActive(false);
        idle = &o.AddComponent<VR_OVROnIdleEventCaller>();
        idle->VR_CameraRig = *rig.wrapper;
        idle->idleMax = 5;
        idle->onIdleEvent.AddPersistentListener([this] { ++idleEvents; });
        idle->onActiveEvent.AddPersistentListener([this] { ++activeEvents; });
        o.SetActive(true);
    }
    void Steps(int n) { Frames(n, kStep); }
    void Head(float yaw, float pitch = 0.0f) { xr.SetCenterEye(Euler(pitch, yaw, 0.0f)); }
    // Still steps until the first idle event, at most `limit`; the steps taken.
    int StepsToIdle(int limit = 1000) {
        const int before = idleEvents;
        int n = 0;
        while (idleEvents == before && n < limit) {
            Steps(1);
            ++n;
        }
        return n;
    }
    // Steps until `done` holds, at most `limit`; whether it came to hold.
    template <typename Done>
    bool StepUntil(Done done, int limit = 1000) {
        for (int n = 0; n < limit && !done(); ++n) Steps(1);
        return done();
    }
};

}  // namespace

TEST_F(IdleTest, StillHeadTurnsIdleOnlyAfterTheStartUpGateAndAgainEveryIdleMaxSteps) {
    AddControls();
    AddDetector();
    LookAway();
    for (int n = 0; controls->timeElapsedSinceInteraction <= 3.0f; ++n) {
        ASSERT_LT(n, 1000) << "the interaction clock does not run";
        Steps(1);
        ASSERT_EQ(idle->idleCounter, 0);  // no step is quiet during the first 3 s
    }
    EXPECT_EQ(StepsToIdle(), 5);
    EXPECT_FALSE(idle->stateIsActive);
    EXPECT_EQ(StepsToIdle(), 5);  // raised again after every further idleMax still steps
    EXPECT_EQ(idleEvents, 2);
    EXPECT_EQ(activeEvents, 0);
}

TEST_F(IdleTest, ThresholdsDependOnTheState) {
    AddControls();
    AddDetector();
    LookAway();
    ASSERT_TRUE(StepUntil([&] { return idleEvents > 0; }));  // past the gates, armed, idle
    struct Case {
        float yawStep;  // added to the head's yaw before each step
        bool activates;
    };
    // Idle: a move needs 10 degrees from the reference to count.
    for (const Case& c : {Case{9.9f, false}, Case{10.1f, true}}) {
        SCOPED_TRACE(c.yawStep);
        const int before = activeEvents;
        Head(120.0f + c.yawStep);
        Steps(1);
        EXPECT_EQ(activeEvents - before, c.activates ? 1 : 0);
        EXPECT_EQ(idle->stateIsActive, c.activates);
        LookAway();
        Steps(1);  // back at the reference: quiet for an idle user, movement for an active one
    }
    // Active: 0.19 degrees from the reference is still quiet, 0.21 is movement.
    Head(121.0f);
    Steps(1);
    const int counted = idle->idleCounter;
    Head(121.19f);
    Steps(1);
    EXPECT_EQ(idle->idleCounter, counted + 1);
    Head(121.40f);
    Steps(1);
    EXPECT_EQ(idle->idleCounter, 0);
}

TEST_F(IdleTest, GazeOnSomethingOrNoRenderNeitherCountsNorResets) {
    engine::SceneObject& panel = AddImage("Panel", 0, 0, 8, 6).gameObject();
    panel.SetActive(false);
    AddControls();
    AddDetector();
    idle->idleMax = 1000;
    Look(0, 0);
    ASSERT_TRUE(StepUntil([&] { return idle->idleCounter >= 3; }));
    // The fixed steps run before the frame's pointer cast: they see the hits
    // of the frame before, so each change shows one step late.
    panel.SetActive(true);
    Steps(1);
    EXPECT_EQ(idle->idleCounter, 4);
    Steps(20);
    EXPECT_EQ(idle->idleCounter, 4);  // the gaze rests on the panel
    panel.SetActive(false);
    Steps(1);
    EXPECT_EQ(idle->idleCounter, 4);
    Steps(1);
    EXPECT_EQ(idle->idleCounter, 5);
    catalogue->loaded = false;  // a render is loading
    Steps(20);
    EXPECT_EQ(idle->idleCounter, 5);
    catalogue->loaded = true;
    Steps(1);
    EXPECT_EQ(idle->idleCounter, 6);
    EXPECT_EQ(idleEvents + activeEvents, 0);
}

TEST_F(IdleTest, UnarmedDetectorOnlyMovesItsReference) {
    AddControls();
    Steps(200);  // the interaction clock is past its gates already
    AddDetector();
    LookAway();
    Steps(1);
    EXPECT_EQ(idle->idleCounter, 0);  // the turn moved the reference
    Steps(3);
    EXPECT_EQ(idle->idleCounter, 3);  // still steps count while unarmed
    Head(60.0f);
    Steps(1);
    EXPECT_EQ(idle->idleCounter, 3);  // a movement does not reset before arming
    EXPECT_FALSE(idle->hasInitialized);
    ASSERT_TRUE(StepUntil([&] { return idle->hasInitialized; }));
    Head(30.0f);
    Steps(1);
    EXPECT_EQ(idle->idleCounter, 0);
}

TEST_F(IdleTest, IdleUserDuringTheFirstSecondCountsAsActive) {
    AddControls();
    controls->SetEnabled(false);  // its clock starts later
    AddDetector();
    Steps(150);  // armed; the interaction clock still at 0
    EXPECT_EQ(idle->idleCounter, 0);
    controls->SetEnabled(true);
    idle->stateIsActive = false;  // as the input swapper sets it
    Steps(1);
    EXPECT_EQ(activeEvents, 1);
    EXPECT_TRUE(idle->stateIsActive);
}

TEST_F(IdleTest, CrossingZeroDegreesIsAMovement) {
    AddControls();
    AddDetector();
    Head(359.95f);
    ASSERT_TRUE(StepUntil([&] { return idleEvents > 0; }));
    Head(0.05f);  // a tenth of a degree, but the angles read 359.95 and 0.05
    Steps(1);
    EXPECT_EQ(activeEvents, 1);
}

TEST_F(IdleTest, ActiveControllerSamplesItsAcceleration) {
    AddControls();
    AddDetector();
    idle->idleMax = 1000;
    headset.active = platform::HeadsetController::RTrackedRemote;
    headset.acceleration = {0.0f, 9.81f, 0.0f};
    Steps(160);
    const int counted = idle->idleCounter;
    EXPECT_GT(counted, 0);
    Head(90.0f);  // the head is not looked at while a controller is active
    Steps(1);
    EXPECT_EQ(idle->idleCounter, counted + 1);
    headset.acceleration = {0.0f, 9.81f, 0.3f};
    Steps(1);
    EXPECT_EQ(idle->idleCounter, 0);
}

TEST_F(IdleTest, HeadOnlyVariantHasNoGatesNoArmingAndNoGuards) {
    AddImage("Panel", 0, 0, 8, 6);
    auto& o = engine.CreateObject("HeadIdle");
    o.SetActive(false);
    auto& simple = o.AddComponent<device::VR_OnIdleEventCaller>();
    simple.VR_CameraRig = *rig.wrapper;
    simple.idleMax = 5;
    int idles = 0, actives = 0;
    simple.onIdleEvent.AddPersistentListener([&] { ++idles; });
    simple.onActiveEvent.AddPersistentListener([&] { ++actives; });
    o.SetActive(true);
    catalogue->loaded = false;
    Look(0, 0);  // on the panel, nothing loaded: this variant counts anyway
    Steps(1);    // the first sample moves the reference off (0, 0, 0)
    Steps(5);
    EXPECT_EQ(idles, 1);
    EXPECT_FALSE(simple.stateIsActive);
    Look(0.01f, 0);  // under 0.1 degrees: still quiet
    Steps(5);
    EXPECT_EQ(idles, 2);
    Look(1.0f, 0);
    Steps(1);
    EXPECT_EQ(actives, 1);
    EXPECT_TRUE(simple.stateIsActive);
}
