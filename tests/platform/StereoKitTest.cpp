/*
 * Drives a StereoKit through a fake device and checks which device slots it calls, in which order
 * and how often per frame. The kit is reached through one shared instance, so the fixture resets
 * it before and after a test to keep settings and device from leaking into the next.
 * UseRecordingDevice hands the kit a factory, the first Device() call after that makes the device,
 * and the device writes its slot names into the fixture's list, which the tests compare whole. A
 * last test needs no device: it checks the numbers of the built-in viewer profiles.
 */
#include "platform/StereoKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::StereoDevice;
using platform::StereoKit;
using platform::ViewerType;

namespace {

// Records the slots the kit calls, in order.
class RecordingDevice final : public StereoDevice {
public:
    // Holds a reference to the fixture's list, not a copy, so the list has to outlive the device.
    RecordingDevice(StereoKit& kit, std::vector<std::string>& calls) : StereoDevice(kit), calls_(calls) {}
    void Init() override { calls_.push_back("Init"); }
    void SetUILayerEnabled(bool) override { calls_.push_back("SetUILayerEnabled"); }
    void SetVRModeEnabled(bool) override { calls_.push_back("SetVRModeEnabled"); }
    void SetDistortionCorrectionEnabled(bool) override { calls_.push_back("SetDistortionCorrectionEnabled"); }
    void SetSettingsButtonEnabled(bool) override { calls_.push_back("SetSettingsButtonEnabled"); }
    void SetAlignmentMarkerEnabled(bool) override { calls_.push_back("SetAlignmentMarkerEnabled"); }
    void SetVRBackButtonEnabled(bool) override { calls_.push_back("SetVRBackButtonEnabled"); }
    void SetShowVrBackButtonOnlyInVR(bool) override { calls_.push_back("SetShowVrBackButtonOnlyInVR"); }
    // Records the value as well, since a test checks that a setting reaches the device.
    // std::to_string prints six decimals, so 0.5f is recorded as "SetNeckModelScale 0.500000".
    void SetNeckModelScale(float s) override { calls_.push_back("SetNeckModelScale " + std::to_string(s)); }
    void SetAutoDriftCorrectionEnabled(bool) override { calls_.push_back("SetAutoDriftCorrectionEnabled"); }
    void SetElectronicDisplayStabilizationEnabled(bool) override { calls_.push_back("SetEDS"); }
    // Answers no and adds nothing to the list it is given, so the kit sees a device without native
    // support.
    bool SupportsNativeDistortionCorrection(std::vector<std::string>&) override {
        calls_.push_back("SupportsNativeDistortionCorrection");
        return false;
    }
    bool SupportsNativeUILayer(std::vector<std::string>&) override {
        calls_.push_back("SupportsNativeUILayer");
        return false;
    }
    void UpdateState() override { calls_.push_back("UpdateState"); }
    void UpdateScreenData() override { calls_.push_back("UpdateScreenData"); }
    void Recenter() override { calls_.push_back("Recenter"); }
    // Records nothing, so a PostRender call would not show up in the expected lists.
    void PostRender(const engine::TexturePtr&) override {}

private:
    std::vector<std::string>& calls_;
};

class StereoKitTest : public ::testing::Test {
protected:
    void SetUp() override { StereoKit::ResetForTests(); }
    void TearDown() override { StereoKit::ResetForTests(); }
    std::vector<std::string> calls;
    int made = 0;
    // The factory captures the fixture and counts its runs in made. It must not run once the
    // fixture is gone, which is one reason for the reset in TearDown.
    void UseRecordingDevice() {
        StereoKit::Instance().SetDeviceFactory([this](StereoKit& kit) {
            ++made;
            return std::make_unique<RecordingDevice>(kit, calls);
        });
    }
};

}  // namespace

TEST_F(StereoKitTest, MakesOneDeviceAndInitialisesItInContractOrder) {
    StereoKit& kit = StereoKit::Instance();
    // Asking too early gives null but does not settle the matter: the same kit makes a device once
    // a factory is set.
    EXPECT_EQ(kit.Device(), nullptr);  // no device class supplied yet
    // Changed before the device exists, so the value can reach it only through the initial
    // settings pushed after Init.
    kit.settings().neckModelScale = 0.5f;
    UseRecordingDevice();
    StereoDevice* first = kit.Device();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(kit.Device(), first);
    EXPECT_EQ(made, 1);
    // The whole vector is compared, so a missing, extra or swapped call fails. It also shows that
    // the second Device() call above repeated none of these.
    const std::vector<std::string> expected{"Init",
                                            "SupportsNativeDistortionCorrection",
                                            "SupportsNativeUILayer",
                                            "SetUILayerEnabled",
                                            "SetVRModeEnabled",
                                            "SetDistortionCorrectionEnabled",
                                            "SetSettingsButtonEnabled",
                                            "SetAlignmentMarkerEnabled",
                                            "SetVRBackButtonEnabled",
                                            "SetShowVrBackButtonOnlyInVR",
                                            "SetNeckModelScale 0.500000",
                                            "SetAutoDriftCorrectionEnabled",
                                            "SetEDS",
                                            "UpdateScreenData"};
    EXPECT_EQ(calls, expected);
}

TEST_F(StereoKitTest, UpdatesTheStateAtMostOncePerFrame) {
    UseRecordingDevice();
    StereoKit& kit = StereoKit::Instance();
    kit.Device();
    // Drops the calls made while the device was set up, leaving what the frames cause.
    calls.clear();
    // The argument is the frame number: asking twice in frame 1 gives one UpdateState, and frame 2
    // gives the second. Recenter and UpdateScreenData go to the device without another update.
    kit.HeadPoseAt(1);
    kit.HeadPoseAt(1);
    kit.Recenter();
    kit.HeadPoseAt(2);
    kit.UpdateScreenData();
    EXPECT_EQ(calls, (std::vector<std::string>{"UpdateState", "Recenter", "UpdateState", "UpdateScreenData"}));
}

TEST_F(StereoKitTest, BuiltInProfilesKeepTheScreenAndInvertTheirDistortion) {
    platform::ViewerProfile::Screen screen{0.12f, 0.07f, 0.004f};
    for (ViewerType type : {ViewerType::CardboardJun2014, ViewerType::HomidoMini}) {
        SCOPED_TRACE(std::string(platform::ViewerTypeName(type)));
        auto p = StereoKit::BuiltInProfile(type, screen);
        EXPECT_EQ(p.screen.width, 0.12f);
        EXPECT_EQ(p.screen.border, 0.004f);
        ASSERT_EQ(p.distortion.coefficients().size(), 2u);
        // Samples radii from 0.00 to 0.90 in steps of 0.01. Undoing the distortion and applying it
        // again must come back to within 0.001 of the start, so the inverse may be an
        // approximation.
        for (int i = 0; i <= 90; ++i) {
            float r = static_cast<float>(i) / 100.0f;
            EXPECT_NEAR(p.distortion.Distort(p.inverseDistortion.Distort(r)), r, 1e-3f);
        }
    }
    // Guards against both viewer types being answered with the same profile.
    EXPECT_NE(StereoKit::BuiltInProfile(ViewerType::CardboardJun2014, screen).lenses.separation,
              StereoKit::BuiltInProfile(ViewerType::HomidoMini, screen).lenses.separation);
}
