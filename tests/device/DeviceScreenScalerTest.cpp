/*
 * Checks how a screen width becomes a scale factor with matching menu offset and scroll angles,
 * and how these reach the scene. The rule is tried first as a plain function without an engine.
 * The fixture tests then set the display width and the configuration, build the objects and run a
 * frame, in that order, because the scaler reads the width only once. The last test concerns a
 * separate component, which resizes an element with its distance from the camera.
 */
#include "device/DeviceScreenScaler.h"

#include "DeviceTestSupport.h"
#include "NeighbourDoubles.h"
#include "device/VR_TargetReticle.h"
#include "engine/Camera.h"
#include "engine/RectTransform.h"

using device::DeviceSpecScaler;

TEST(DeviceSpecScalerRuleTest, ScaleByScreenWidth) {
    struct Case {
        int width;
        float s, offset, w1, w3;
    };
    // The scale s is 1920 / width, held between 1 and 1.5. For 1600 it is 1.2, so the offset is
    // 0.75 * 0.2 - 1.5 = -1.35 and the angles are 6 + 2 * 0.2 = 6.4 and 12 + 12 * 0.2 = 14.4.
    // Width 960 would give 2 and is capped; 0 gives 1.5 and -5 gives 1.
    const Case cases[] = {
        {1919, 1920.0f / 1919.0f, 0.75f * (1920.0f / 1919.0f - 1.0f) - 1.5f, 6.0f + 2.0f * (1920.0f / 1919.0f - 1.0f),
         12.0f + 12.0f * (1920.0f / 1919.0f - 1.0f)},
        {1600, 1.2f, -1.35f, 6.4f, 14.4f},
        {1440, 4.0f / 3.0f, -1.25f, 6.6666667f, 16.0f},
        {1280, 1.5f, -1.125f, 7.0f, 18.0f},
        {960, 1.5f, -1.125f, 7.0f, 18.0f},
        {0, 1.5f, -1.125f, 7.0f, 18.0f},
        {-5, 1.0f, -1.5f, 6.0f, 12.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto a = DeviceSpecScaler::AdjustmentFor(c.width);
        ASSERT_TRUE(a);
        EXPECT_NEAR(a->scale, c.s, 1e-5f);
        EXPECT_NEAR(a->menuOffset, c.offset, 1e-5f);
        EXPECT_NEAR(a->scrollTriggerAngle_w1, c.w1, 1e-5f);
        EXPECT_NEAR(a->scrollTriggerAngle_w3, c.w3, 1e-5f);
    }
    // From 1920 up there is no adjustment at all, which is not the same as a scale of 1: that
    // would still set the offset to -1.5, where the scene test expects the untouched -1.
    EXPECT_FALSE(DeviceSpecScaler::AdjustmentFor(1920));
    EXPECT_FALSE(DeviceSpecScaler::AdjustmentFor(3840));
}

namespace {

class ScalerTest : public devicetest::DeviceTest {};

}  // namespace

TEST_F(ScalerTest, AdjustsOnceBeforeTheFirstFrame) {
    struct Case {
        int width;
        bool configured;
        float s, offset, w1, w3;
    };
    // A configured resolution counts at half its width: 2560 behaves like 1280, and 3840 like
    // 1920, which changes nothing.
    const Case cases[] = {
        {3840, true, 1.0f, -1.0f, 6.0f, 14.0f},   {2560, true, 1.5f, -1.125f, 7.0f, 18.0f},
        {1920, false, 1.0f, -1.0f, 6.0f, 14.0f},  {1919, false, 1.0005211f, -1.4996092f, 6.0010419f, 12.006253f},
        {1600, false, 1.2f, -1.35f, 6.4f, 14.4f}, {1440, false, 4.0f / 3.0f, -1.25f, 6.6666667f, 16.0f},
        {1280, false, 1.5f, -1.125f, 7.0f, 18.0f}, {0, false, 1.5f, -1.125f, 7.0f, 18.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << (c.configured ? " configured" : ""));
        // Assigned in place because the fixture installed a pointer to this object. It also clears
        // the angles left by the previous case, so it must come before the flag is set.
        config = device::LocalDeviceConfiguration{};
        config.SetScreenResolutionConfigured(c.configured);
        display.width = c.width;
        logs.sink().Clear();

        auto& hud = engine.CreateObject("HUD");
        // Uneven starting values show that the scale is multiplied in and not overwritten: at 1.5,
        // x goes from 2 to 3 and z from 1 to 1.5.
        hud.transform().SetLocalScale({2.0f, 2.0f, 1.0f});
        engine.CreateObject("Reticle", &hud).AddComponent<device::VR_TargetReticle>();
        auto& menu = engine.CreateObject("Menu").AddComponent<devicetest::FakeMenu>();
        auto& scalerObject = engine.CreateObject("Scaler");
        auto& scaler = scalerObject.AddComponent<DeviceSpecScaler>();
        scaler.dragMenu = menu;
        Frame();
        EXPECT_NEAR(scaler.CanvasScale(), c.s, 1e-5f);
        EXPECT_NEAR(scalerObject.transform().localScale().y, c.s, 1e-5f);
        EXPECT_NEAR(hud.transform().localScale().x, 2.0f * c.s, 1e-5f);
        EXPECT_NEAR(hud.transform().localScale().z, c.s, 1e-5f);
        EXPECT_NEAR(menu.offset, c.offset, 1e-5f);
        EXPECT_NEAR(config.scrollTriggerAngle_w1(), c.w1, 1e-5f);
        EXPECT_NEAR(config.scrollTriggerAngle_w3(), c.w3, 1e-5f);
        EXPECT_EQ(logs->Contains("AdjustScale:newScale:\xC2\xA0"), c.s != 1.0f);

        display.width = 800;  // a later change is not seen
        Frames(3);
        EXPECT_NEAR(scaler.CanvasScale(), c.s, 1e-5f);
        // Removed at once, so the next case cannot find this HUD, menu or scaler.
        engine.DestroyImmediate(hud);
        engine.DestroyImmediate(menu.gameObject());
        engine.DestroyImmediate(scalerObject);
    }
    // The literal is split because a hex escape takes every hex digit that follows; joined, the 1
    // of "1.5" would become part of \xA0.
    EXPECT_TRUE(logs->Contains("AdjustScale:newScale:\xC2\xA0" "1.5"));
}

TEST_F(ScalerTest, MissingReticleAndMenuOnlyScaleTheScaler) {
    // No reticle exists and dragMenu stays unset, yet the scroll angles must still be stored: 12 +
    // 12 * 0.5 = 18.
    display.width = 1280;
    auto& scalerObject = engine.CreateObject("Scaler");
    auto& scaler = scalerObject.AddComponent<DeviceSpecScaler>();
    Frame();
    EXPECT_FLOAT_EQ(scaler.CanvasScale(), 1.5f);
    EXPECT_FLOAT_EQ(scalerObject.transform().localScale().x, 1.5f);
    EXPECT_FLOAT_EQ(config.scrollTriggerAngle_w3(), 18.0f);
}

TEST_F(ScalerTest, DepthConstantScaleKeepsTheApparentSize) {
    auto& cameraObject = engine.CreateObject("Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.AddComponent<engine::Camera>();
    auto& element = engine.CreateObject("Element");
    auto& rt = engine::RectTransform::Ensure(element);
    element.transform().SetLocalScale({0.5f, 0.8f, 0.3f});
    element.transform().SetLocalPosition({0.2f, 0.1f, 3.645f});
    element.AddComponent<device::DepthConstantScale>();
    Frame();
    EXPECT_NEAR(element.transform().localScale().y, 0.5f * std::sqrt(0.2f * 0.2f + 0.1f * 0.1f + 3.645f * 3.645f) / 3.645f,
                1e-5f);  // uniform from the first frame, by x
    // 7.29 is twice the reference distance of 3.645, so the starting x scale of 0.5 becomes 1. The
    // anchored position doubles too, from the starting 0.2 and 0.1. Both work from the starting
    // values, so frames do not compound.
    element.transform().SetLocalPosition({0.0f, 0.0f, 7.29f});
    Frame();
    EXPECT_NEAR(element.transform().localScale().z, 1.0f, 1e-5f);
    EXPECT_NEAR(rt.anchoredPosition().x, 0.4f, 1e-5f);
    EXPECT_NEAR(rt.anchoredPosition().y, 0.2f, 1e-5f);
}
