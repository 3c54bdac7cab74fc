/*
 * Checks how the stereo kit's viewer profile is built from screen pixels, dpi and the parameters a
 * viewer provider returns. When the provider is absent, fails or returns unusable values, a
 * built-in profile chosen by screen size takes over and the reason is logged. The tests set the
 * fake display and provider first and then ask the kit for its device, because the kit reads the
 * profile as it starts; later changes need UpdateScreenData. Head pose, recentering and the second
 * read after a late permission grant are covered too.
 */
#include "device/PhoneViewerDevice.h"

#include "DeviceTestSupport.h"
#include "device/ZirkoCardboardManager.h"

using device::PhoneViewerDevice;
using platform::StereoKit;
using platform::ViewerParameters;

namespace {

// A valid set that the tests alter one field at a time. The four angles are read in the order
// outer, inner, upper, lower.
ViewerParameters Params() {
    ViewerParameters p;
    p.screenToLensDistance = 0.039f;
    p.interLensDistance = 0.064f;
    p.trayToLensDistance = 0.035f;
    p.verticalAlignment = 0;
    p.leftEyeFieldOfViewAngles = {50.0f, 45.0f, 48.0f, 47.0f};
    p.distortionCoefficients = {0.34f, 0.55f};
    return p;
}

class PhoneViewerDeviceTest : public devicetest::DeviceTest {
protected:
    // After a reset, the first Device() call starts the kit and reads the profile, so display and
    // viewer values must be in place before it.
    const platform::ViewerProfile& Profile() { return StereoKit::Instance().Device()->Profile(); }
    // Reads the provider again, so parameters changed after the kit's start reach the profile.
    const platform::ViewerProfile& UpdatedProfile() {
        StereoKit::Instance().UpdateScreenData();
        return Profile();
    }
};

}  // namespace

TEST_F(PhoneViewerDeviceTest, ScreenSizeFromPixelsAndDpiPicksTheFallbackViewer) {
    struct Case {
        int width, height;
        float dpi;
        float metresWide, metresHigh;
        const char* fallback;
    };
    // Metres are pixels / dpi x 0.0254: 1920 / 480 x 0.0254 = 0.1016 and 1080 / 480 x 0.0254 =
    // 0.05715.
    const Case cases[] = {
        {1920, 1080, 480.0f, 0.1016f, 0.05715f, "HomidoMini"},
        {2560, 1440, 400.0f, 0.16256f, 0.09144f, "CardboardJun2014"},
        {1080, 1920, 480.0f, 0.05715f, 0.1016f, "HomidoMini"},  // the larger side decides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fallback);
        // The reset comes first so that the kit starts anew for this row; the configuration and
        // device are then installed again. The log is cleared last, so the checks below cannot
        // match messages from the setup or an earlier row.
        devicetest::ResetProcessWide();
        device::DeviceConfiguration::Install(&config);
        PhoneViewerDevice::Install();
        logs.sink().Clear();
        display.width = c.width;
        display.height = c.height;
        display.dpi = c.dpi;
        // With the provider failing, the profile can only come from the fallback, and this text
        // must turn up in the log.
        viewer.SetFailure("viewer not paired");
        const auto& p = Profile();
        EXPECT_NEAR(p.screen.width, c.metresWide, 1e-6f);
        EXPECT_NEAR(p.screen.height, c.metresHigh, 1e-6f);
        EXPECT_FLOAT_EQ(p.screen.border, 0.003f);
        auto type = std::string(c.fallback) == "HomidoMini" ? platform::ViewerType::HomidoMini
                                                            : platform::ViewerType::CardboardJun2014;
        auto builtIn = StereoKit::BuiltInProfile(type, {});
        EXPECT_EQ(p.lenses.separation, builtIn.lenses.separation);
        EXPECT_EQ(p.distortion.coefficients(), builtIn.distortion.coefficients());
        EXPECT_TRUE(logs->Contains("CB EXCEPTION: viewer not paired"));
        EXPECT_TRUE(logs->Contains(std::string("UpdateScreenData: DEFAULTING TO ") + c.fallback));
    }
}

TEST_F(PhoneViewerDeviceTest, ProviderValuesMakeTheProfile) {
    // The dpi is left at the fixture's 400, which gives 2560 / 400 x 0.0254 = 0.16256 m and the
    // 400 in the logged metrics.
    display.width = 2560;
    display.height = 1440;
    viewer.SetParameters(Params());
    const auto& p = Profile();
    EXPECT_NEAR(p.screen.width, 0.16256f, 1e-6f);
    EXPECT_FLOAT_EQ(p.lenses.separation, 0.064f);
    EXPECT_FLOAT_EQ(p.lenses.offset, 0.035f);
    EXPECT_FLOAT_EQ(p.lenses.screenDistance, 0.039f);
    EXPECT_EQ(p.lenses.alignment, 1);
    EXPECT_FLOAT_EQ(p.maxFov.outer, 50.0f);
    EXPECT_FLOAT_EQ(p.maxFov.inner, 45.0f);
    EXPECT_FLOAT_EQ(p.maxFov.upper, 48.0f);
    EXPECT_FLOAT_EQ(p.maxFov.lower, 47.0f);
    EXPECT_EQ(p.distortion.coefficients(), (std::vector<float>{0.34f, 0.55f}));
    // Inverting and then distorting must give back each radius from 0 to 0.90, in steps of 0.01,
    // to within 0.001.
    for (int i = 0; i <= 90; ++i) {
        float r = static_cast<float>(i) / 100.0f;
        EXPECT_NEAR(p.distortion.Distort(p.inverseDistortion.Distort(r)), r, 1e-3f) << r;
    }
    EXPECT_TRUE(logs->Contains("UpdateScreenData: CARDBOARD PROFILE UPDATED"));
    EXPECT_TRUE(logs->Contains("UpdateScreenData: SCREEN METRICS DIM. 2560 x 1440 | 400"));
    EXPECT_TRUE(StereoKit::Instance().Device()->profileChanged());
    // Each eye sits half the lens separation from the centre: 0.064 / 2 = 0.032.
    EXPECT_NEAR(StereoKit::Instance().Device()->eye(platform::Eye::Right).offset.x, 0.032f, 1e-6f);
}

TEST_F(PhoneViewerDeviceTest, AlignmentMapsToTheKitsConstants) {
    // The values 0, 1 and 2 become 1, 0 and -1. Others pass through unchanged, so 5 stays 5, and
    // both 2 and -1 end as -1.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 0}, {2, -1}, {5, 5}, {-1, -1}};
    for (auto [provider, kit] : cases) {
        SCOPED_TRACE(provider);
        auto params = Params();
        params.verticalAlignment = provider;
        viewer.SetParameters(params);
        EXPECT_EQ(UpdatedProfile().lenses.alignment, kit);
    }
}

TEST_F(PhoneViewerDeviceTest, ProviderFailuresFallBackAndLongerArraysAreAccepted) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing; each one edits a fresh copy of
        // the valid parameters.
        void (*change)(ViewerParameters&);
        bool fallsBack;
    };
    const Case cases[] = {
        {"three angles", [](ViewerParameters& p) { p.leftEyeFieldOfViewAngles.pop_back(); }, true},
        {"one coefficient", [](ViewerParameters& p) { p.distortionCoefficients = {0.3f}; }, true},
        {"no angles", [](ViewerParameters& p) { p.leftEyeFieldOfViewAngles.clear(); }, true},
        {"NaN distance", [](ViewerParameters& p) { p.screenToLensDistance = std::nanf(""); }, true},
        {"infinite coefficient",
         [](ViewerParameters& p) { p.distortionCoefficients[1] = std::numeric_limits<float>::infinity(); }, true},
        {"negative separation", [](ViewerParameters& p) { p.interLensDistance = -0.06f; }, true},
        {"longer arrays",
         [](ViewerParameters& p) {
             // Extra entries are ignored rather than rejected: the profile keeps the first two
             // coefficients and logs no exception.
             p.leftEyeFieldOfViewAngles.push_back(10.0f);
             p.distortionCoefficients.push_back(0.9f);
         },
         false},
    };
    const auto fallback = StereoKit::BuiltInProfile(platform::ViewerType::CardboardJun2014, {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, an exception logged by an earlier row would be found again and hide a row
        // that wrongly accepts its input.
        logs.sink().Clear();
        auto params = Params();
        c.change(params);
        viewer.SetParameters(params);
        const auto& p = UpdatedProfile();
        EXPECT_EQ(logs->Contains("CB EXCEPTION: "), c.fallsBack);
        if (c.fallsBack) {
            EXPECT_EQ(p.lenses.separation, fallback.lenses.separation);
            // Matters most for the NaN row, where the bad distance must not survive into the
            // fallback profile.
            EXPECT_TRUE(std::isfinite(p.lenses.screenDistance));
        } else {
            EXPECT_EQ(p.distortion.coefficients(), (std::vector<float>{0.34f, 0.55f}));
        }
    }
}

TEST_F(PhoneViewerDeviceTest, NoProviderAndUnknownDpiStillGiveAUsableProfile) {
    services.viewerParameters = nullptr;
    display.dpi = 0.0f;
    display.width = 1920;
    display.height = 1080;
    // Put in place before Profile() starts the kit, so the very first read already finds no
    // provider.
    platform::ScopedDeviceServices noProvider(services);
    const auto& p = Profile();
    EXPECT_TRUE(logs->Contains(engine::LogLevel::Warning, "Display: unknown screen dpi, using 400"));
    EXPECT_TRUE(logs->Contains("CB EXCEPTION: no viewer parameter provider"));
    // The unknown dpi is replaced by 400, giving 1920 / 400 x 0.0254 = 0.12192 m instead of a
    // division by zero.
    EXPECT_NEAR(p.screen.width, 1920.0f / 400.0f * 0.0254f, 1e-6f);
    EXPECT_TRUE(std::isfinite(p.screen.height));
}

TEST_F(PhoneViewerDeviceTest, HeadPoseIsTheCentreEyeWithTheNeckModel) {
    StereoKit& kit = StereoKit::Instance();
    // The expected positions fit a neck offset of 0.075 up and 0.08 forward, with the resting
    // height taken off. At rest z is 2 x 0.08 = 0.16. Pitched by 90 degrees, y is 2 x (-0.08 -
    // 0.075) = -0.31 and z is 2 x 0.075 = 0.15.
    kit.settings().neckModelScale = 2.0f;
    // No centre eye among the states: identity, the neck model at rest.
    xr.states = {platform::XrNodeState{platform::XrNode::Head, engine::Quat::Euler(0, 90, 0)},
                 platform::XrNodeState{platform::XrNode::CenterEye, std::nullopt}};
    auto pose = kit.HeadPoseAt(1);
    EXPECT_EQ(pose.rotation, engine::Quat::Identity());
    EXPECT_NEAR(pose.position.z, 0.16f, 1e-6f);

    // The centre eye entry without a rotation is still ahead of this one, so the search has to
    // pass over it.
    xr.states.push_back({platform::XrNode::CenterEye, engine::Quat::Euler(90, 0, 0)});
    pose = kit.HeadPoseAt(2);
    EXPECT_NEAR(pose.position.y, -0.31f, 1e-5f);
    EXPECT_NEAR(pose.position.z, 0.15f, 1e-5f);

    kit.Recenter();
    EXPECT_EQ(xr.recenterCount, 1);
    EXPECT_TRUE(logs->Contains(">>>>>>RECENTERING<<<<<<"));
}

TEST_F(PhoneViewerDeviceTest, PermissionGrantedLaterReadsTheProfileOnceMore) {
    struct Case {
        bool grantedAtStart;
        int expectedReads;
        int expectedRequests;
    };
    // With the permission there from the start, the kit's own read is the only one and nothing is
    // requested. Without it there is one request, and the grant adds a second read.
    const Case cases[] = {{true, 1, 0}, {false, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grantedAtStart);
        platform::FakeViewerParameterProvider provider;
        provider.SetParameters(Params());
        platform::Permissions perms;
        if (!c.grantedAtStart) perms.Deny(device::ZirkoCardboardManager::kStoragePermission);
        auto local = services;
        local.viewerParameters = &provider;
        local.permissions = &perms;
        platform::ScopedDeviceServices scoped(local);
        // The kit must restart after this row's services are in place; otherwise it would keep the
        // device started with the previous provider and the read count would be off.
        StereoKit::ResetForTests();
        PhoneViewerDevice::Install();
        StereoKit::Instance().Device();  // the kit's start reads the profile once

        auto& object = engine.CreateObject("CardboardManager");
        object.AddComponent<device::ZirkoCardboardManager>();
        Frames(3);
        perms.Grant(device::ZirkoCardboardManager::kStoragePermission);
        Frames(3);
        // A second round of denial and grant must not cause a further read.
        perms.Deny(device::ZirkoCardboardManager::kStoragePermission);
        perms.Grant(device::ZirkoCardboardManager::kStoragePermission);
        Frames(3);
        EXPECT_EQ(provider.reads(), c.expectedReads);
        EXPECT_EQ(perms.requestCount(device::ZirkoCardboardManager::kStoragePermission), c.expectedRequests);
        // The manager goes before the row's provider and permissions, which are locals of this
        // loop body.
        engine.DestroyImmediate(object);
    }
}
