/*
 * Checks the switch between gaze and controller input on the two headset products used here. A
 * switch has to move several things together: the stored control type, the reticles, the
 * controller meshes, the target the UI camera aims at, the notification and the toast. The start
 * step settles the control type and then disables the component, so the toggles are called
 * directly and the per-frame step runs only after a test enables it. A last test covers the
 * controller's laser line.
 */
#include "device/ZirkoOVRInputSwapper.h"

#include "DeviceTestSupport.h"
#include "device/InterceptEventCamera.h"
#include "device/OVRControllerLaser.h"
#include "device/VR_OVROnIdleEventCaller.h"

using device::VRControlType;
using device::ZirkoOVRInputSwapper;
using Config = device::ZirkoOVRInputSwapper::OVR_ControllerConfig;

namespace {

class InputSwapperTest : public devicetest::DeviceTest {
protected:
    std::vector<std::string> toasts;
    ZirkoOVRInputSwapper* swapper = nullptr;
    device::VR_OVROnIdleEventCaller* idle = nullptr;
    device::InterceptEventCamera* intercept = nullptr;
    engine::CanvasGroup* notif = nullptr;
    engine::SceneObject* gazeReticle = nullptr;
    engine::SceneObject* gazeTarget = nullptr;
    // These share one index, the integer value of the controller configuration, so a slot's
    // reticle, mesh and target belong together.
    std::array<engine::SceneObject*, 4> reticles{}, meshes{}, targets{};

    InputSwapperTest() {
        device::NeighbourHooks::Current().toast = [this](const std::string& m, const std::string& icon) {
            toasts.push_back(m + "/" + icon);
        };
    }

    void Build() {
        gazeReticle = &engine.CreateObject("GazeReticle");
        gazeTarget = &engine.CreateObject("GazeTarget");
        // The gaze target lies straight ahead and each controller target further to the side, so
        // the camera's direction tells which one it aims at.
        gazeTarget->transform().SetPosition({0, 0, 5});
        for (int i = 0; i < 4; ++i) {
            reticles[i] = &engine.CreateObject("ControllerReticle" + std::to_string(i));
            meshes[i] = &engine.CreateObject("ControllerMesh" + std::to_string(i));
            targets[i] = &engine.CreateObject("ControllerTarget" + std::to_string(i));
            targets[i]->transform().SetPosition({static_cast<float>(i + 1), 0, 5});
        }
        intercept = &engine.CreateObject("UICamera").AddComponent<device::InterceptEventCamera>();
        notif = &engine.CreateObject("Notification").AddComponent<engine::CanvasGroup>();
        auto& o = engine.CreateObject("InputSwapper");
        // The object stays inactive until every reference below is set, so the swapper's start
        // step does not run with empty ones.
        o.SetActive(false);
        idle = &o.AddComponent<device::VR_OVROnIdleEventCaller>();
        swapper = &o.AddComponent<ZirkoOVRInputSwapper>();
        swapper->gazeReticleRoot = *gazeReticle;
        swapper->uiCamIntercept = *intercept;
        swapper->gazeInterceptTarget = *gazeTarget;
        swapper->cgbotMenuNotifRoot = *notif;
        for (std::size_t i = 0; i < 4; ++i) {
            swapper->controllerReticleRoots[i] = *reticles[i];
            swapper->controllerMeshRoots[i] = *meshes[i];
            swapper->controllerInterceptTargets[i] = *targets[i];
        }
        o.SetActive(true);
    }
    // Alpha and raycast blocking must change together. This is not simply the opposite of
    // hidden(): a notification with only one of them changed fails both.
    bool shown() const { return notif->alpha() == 1.0f && notif->blocksRaycasts; }
    bool hidden() const { return notif->alpha() == 0.0f && !notif->blocksRaycasts; }
};

}  // namespace

TEST_F(InputSwapperTest, StartSettlesTheControlTypeAndSwitchesTheStepOff) {
    struct Case {
        const char* product;
        VRControlType before, after;
    };
    // Only the phone viewer with a stored controller choice is changed, to gaze; the other product
    // keeps what was stored.
    const Case cases[] = {{"Phone Viewer", VRControlType::CONTROLLER, VRControlType::GAZE},
                          {"Oculus Go", VRControlType::CONTROLLER, VRControlType::CONTROLLER},
                          {"Oculus Go", VRControlType::GAZE, VRControlType::GAZE},
                          {"Phone Viewer", VRControlType::GAZE, VRControlType::GAZE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        headset.product = c.product;
        config.SetControlType(c.before);
        Build();
        // Made visible beforehand, so that finding it hidden shows the start step wrote it.
        notif->SetAlpha(1.0f);
        Frame();
        EXPECT_EQ(config.controlType(), c.after);
        EXPECT_EQ(swapper->isLocalOG, std::string(c.product) == "Oculus Go");
        EXPECT_FALSE(swapper->enabled());
        EXPECT_FALSE(swapper->initiated);  // its per-frame step never ran
        EXPECT_TRUE(hidden());
        EXPECT_EQ(swapper->ovrOnIdleEventCaller.get(), idle);
        // Build makes a new swapper for each case, and the old one must not go on reacting to the
        // shared headset and settings.
        engine.DestroyImmediate(swapper->gameObject());
    }
}

// The toggle tries the controller, finds no configuration for it and leaves the control type, the
// reticle and the toasts as they were.
TEST_F(InputSwapperTest, ToggleWithoutARemoteLeavesGazeAlone) {
    Build();
    Frame();
    swapper->ToggleInput();
    EXPECT_EQ(config.controlType(), VRControlType::GAZE);
    EXPECT_EQ(swapper->ovrControllerConfig, Config::NONE);
    EXPECT_TRUE(logs->Contains("CONTROLLER MODE"));
    EXPECT_TRUE(logs->Contains("SetupControllerConfig: END: NONE"));
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(gazeReticle->activeSelf());
}

TEST_F(InputSwapperTest, ToggleFromTheControllerWithoutARemoteSwitchesToGaze) {
    // Gaze needs no remote: the switch, the toast and the notification rule apply.
    struct Case {
        const char* product;
        bool notification;
    };
    const Case cases[] = {{"Oculus Go", true}, {"Phone Viewer", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        toasts.clear();
        headset.product = c.product;
        Build();
        Frame();
        // Set after the first frame, because the start step would turn the phone viewer's
        // CONTROLLER back into GAZE. The next lines put the scene objects into the matching state
        // by hand.
        config.SetControlType(VRControlType::CONTROLLER);
        gazeReticle->SetActive(false);
        reticles[0]->SetActive(true);
        meshes[0]->SetActive(true);
        intercept->target = *targets[0];
        swapper->ToggleInput();
        EXPECT_EQ(config.controlType(), VRControlType::GAZE);
        EXPECT_EQ(swapper->ovrControllerConfig, Config::NONE);
        EXPECT_TRUE(gazeReticle->activeSelf());
        EXPECT_FALSE(reticles[0]->activeSelf() || meshes[0]->activeSelf());
        // The camera has to let go of the controller's target, or UI input would still follow the
        // remote.
        EXPECT_EQ(intercept->target.get(), gazeTarget);
        // With no controller active before or now, the notification depends on the product alone.
        EXPECT_EQ(shown(), c.notification);
        EXPECT_EQ(hidden(), !c.notification);
        EXPECT_EQ(toasts, (std::vector<std::string>{"Gaze Control Active/controller_sleep"}));
        engine.DestroyImmediate(swapper->gameObject());
    }
}

TEST_F(InputSwapperTest, ToggleToTheControllerAndBackToGaze) {
    struct Case {
        const char* product;
        bool left, right;
        platform::HeadsetController active;
        Config config;
        bool notificationAfterGaze;
    };
    // The product picks the GV or the OG pair and the hand picks the side. With both remotes
    // connected the active one decides, and with the touchpad active the connected remote does.
    const Case cases[] = {
        {"Phone Viewer", false, true, platform::HeadsetController::RTrackedRemote, Config::GV_R, true},
        {"Phone Viewer", true, true, platform::HeadsetController::LTrackedRemote, Config::GV_L, true},
        {"Oculus Go", false, true, platform::HeadsetController::Touchpad, Config::OG_R, true},
        {"Oculus Go", true, false, platform::HeadsetController::LTrackedRemote, Config::OG_L, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.product << " " << static_cast<int>(c.config));
        toasts.clear();
        config.SetControlType(VRControlType::GAZE);
        headset.product = c.product;
        headset.leftRemoteConnected = c.left;
        headset.rightRemoteConnected = c.right;
        headset.active = c.active;
        Build();
        Frame();
        swapper->ToggleInput();
        const auto index = static_cast<std::size_t>(c.config);
        EXPECT_EQ(config.controlType(), VRControlType::CONTROLLER);
        // Read through the accessor, which must agree with the slot that was switched on.
        EXPECT_EQ(swapper->oVR_ControllerConfig(), c.config);
        EXPECT_FALSE(gazeReticle->activeSelf());
        EXPECT_TRUE(reticles[index]->activeSelf());
        EXPECT_TRUE(meshes[index]->activeSelf());
        EXPECT_EQ(intercept->target.get(), targets[index]);
        EXPECT_TRUE(hidden());
        // The camera turns towards its new target in its own frame step, not within the toggle.
        Frame();
        engine::Vector3 f = intercept->transform().forward();
        // The camera sits at the origin, so the normalised target position is the expected
        // direction: slot 0 at (1, 0, 5) gives x = 1 / √26, about 0.196.
        EXPECT_NEAR(f.x, glm::normalize(targets[index]->transform().position()).x, 1e-5f);  // aims at the target

        swapper->ToggleInput();
        EXPECT_EQ(config.controlType(), VRControlType::GAZE);
        EXPECT_TRUE(gazeReticle->activeSelf());
        // All four slots are checked, not just the one that was active.
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(reticles[i]->activeSelf() || meshes[i]->activeSelf());
        EXPECT_EQ(intercept->target.get(), gazeTarget);
        EXPECT_EQ(shown(), c.notificationAfterGaze);
        // The list covers both toggles, so this also shows that switching to the controller makes
        // no toast.
        EXPECT_EQ(toasts, (std::vector<std::string>{"Gaze Control Active/controller_sleep"}));
        engine.DestroyImmediate(swapper->gameObject());
    }
}

TEST_F(InputSwapperTest, GazeNotificationRule) {
    struct Case {
        const char* product;
        platform::HeadsetController previous, active;
        bool shown;
    };
    using C = platform::HeadsetController;
    // The "Oculus Go" case shows the notification even with no controller. On the phone viewer it
    // stays hidden for None or Touchpad before and after, and shows once a tracked remote or a
    // gamepad is involved.
    const Case cases[] = {{"Phone Viewer", C::None, C::None, false},
                          {"Phone Viewer", C::Touchpad, C::Touchpad, false},
                          {"Oculus Go", C::None, C::None, true},
                          {"Phone Viewer", C::RTrackedRemote, C::None, true},
                          {"Phone Viewer", C::None, C::LTrackedRemote, true},
                          {"Phone Viewer", C::Touchpad, C::Gamepad, true}};
    for (const auto& c : cases) {
        headset.product = c.product;
        headset.active = c.active;
        Build();
        Frame();
        // Set after the frame and right before the call, so the rule sees exactly the pair given
        // in the table.
        swapper->prevControllerConnected = c.previous;
        // The argument forces the switch although gaze is already active; without it the call
        // would stop early.
        swapper->Switch2Gaze(true);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_TRUE(toasts.empty());  // a forced reload makes no toast
        EXPECT_FALSE(idle->stateIsActive);
        engine.DestroyImmediate(swapper->gameObject());
    }
}

TEST_F(InputSwapperTest, SwitchToGazeWhileInGazeIsSilent) {
    Build();
    Frame();
    logs.sink().Clear();
    swapper->Switch2Gaze(false);
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(logs->Contains("GAZE MODE"));
    // The missing setup line shows that the call returned before touching the reticles or the
    // target.
    EXPECT_FALSE(logs->Contains("SetupControllerConfig"));
}

TEST_F(InputSwapperTest, PerFrameStepFollowsTheActiveControllerWhenSwitchedOn) {
    headset.rightRemoteConnected = true;
    Build();
    Frame();
    // The start step has switched the component off, so the per-frame step has to be turned on by
    // hand.
    swapper->SetEnabled(true);
    // The first enabled frame initialises and logs the active controller and the control type.
    Frame();
    EXPECT_TRUE(swapper->initiated);
    EXPECT_TRUE(logs->Contains("INIT None"));
    EXPECT_TRUE(logs->Contains("INIT2 GAZE"));
    logs.sink().Clear();
    Frame();
    EXPECT_FALSE(logs->Contains("GAZE MODE"));  // same controller: nothing
    // The step compares the active controller with the one it saw last, and a difference reloads
    // the current mode, here gaze.
    headset.active = platform::HeadsetController::RTrackedRemote;
    Frame();
    EXPECT_TRUE(logs->Contains("GAZE MODE"));
    EXPECT_EQ(swapper->prevControllerConnected, platform::HeadsetController::RTrackedRemote);
    // The line joins the old and the new controller name without a space between them, so None and
    // RTrackedRemote run together.
    EXPECT_TRUE(logs->Contains("GAZR TOGG: False | NoneRTrackedRemote"));
}

TEST_F(InputSwapperTest, LaserRunsAlongTheControllerAndFadesOut) {
    auto& o = engine.CreateObject("Controller");
    o.transform().SetPosition({1, 2, 3});
    // A yaw of 90 turns forward onto +x, so the laser changes x only and z stays at 3.
    o.transform().SetRotation(engine::Quat::Euler(0, 90, 0));
    auto& line = o.AddComponent<device::LineRenderer>();
    auto& laser = o.AddComponent<device::OVRControllerLaser>();
    laser.minLaserDistance = 0.1f;
    Frame();
    // The line starts minLaserDistance in front of the controller, 1 + 0.1, and ends 0.75 from it,
    // at 1.75.
    EXPECT_NEAR(line.positions[0].x, 1.1f, 1e-5f);
    EXPECT_NEAR(line.positions[1].x, 1.75f, 1e-5f);
    EXPECT_NEAR(line.positions[1].z, 3.0f, 1e-5f);
    // The line starts at a quarter of full opacity and is invisible at its far end.
    EXPECT_EQ(line.startColor.a, 0.25f);
    EXPECT_EQ(line.endColor.a, 0.0f);
}
