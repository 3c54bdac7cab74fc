/*
 * Checks the carousel's geometry and stepping: where tiles stand, which yaw brings a slot to the
 * front, and how the offset and quantity stay in range. The fixture registers a minimal tile of a
 * canvas group and a button, so neither a catalogue nor pictures are needed. Setting the quantity
 * and updating the positions are separate calls, made in that order before tiles are read.
 */
#include "ui/VR_Gui_VRESlideshow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/CanvasGroup.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Transform.h"
#include "ui/VRE_Button.h"

namespace ui {
namespace {

class SlideshowTest : public ::testing::Test {
protected:
    SlideshowTest() {
        // Registered before the carousel is created, so the template is available by the time
        // tiles are laid out.
        engine.RegisterTemplate(VR_Gui_VRESlideshow::kTemplateName, [](engine::SceneObject& root) {
            root.AddComponent<engine::CanvasGroup>();
            root.engine().CreateObject(VRE_Button::kObjectName, &root).AddComponent<VRE_Button>();
        });
        engine.CreateObject("UI");
        carousel = &engine.CreateObject("Carousel").AddComponent<VR_Gui_VRESlideshow>();
        engine.Step();
    }
    float TileYaw(int slot) {
        // Treats the tile's world position as a direction from the origin, which is where the user
        // is taken to stand.
        return engine::YawOf(carousel->tiles()[static_cast<std::size_t>(slot)]->transform().position());
    }
    engine::ManualClock clock;
    engine::Engine engine{clock};
    VR_Gui_VRESlideshow* carousel = nullptr;
};

struct ArcCase {
    int n;
    std::vector<float> angles;
    std::vector<float> targets;
};

TEST_F(SlideshowTest, TilesStandOnTheArcAndTheTargetYawBringsEachSlotToTheFront) {
    // Tiles are 35 degrees apart, starting at a whole degree. Two tiles span 35, half of that is
    // 17.5, and the start is -18, so even counts are not quite symmetric. The targets are the same
    // angles in reverse order: with four tiles, slot 0 stands at -53 and its target is 52, not 53.
    const ArcCase cases[] = {{1, {0}, {0}},
                             {2, {-18, 17}, {17, -18}},
                             {3, {-35, 0, 35}, {35, 0, -35}},
                             {4, {-53, -18, 17, 52}, {52, 17, -18, -53}},
                             {5, {-70, -35, 0, 35, 70}, {70, 35, 0, -35, -70}}};
    for (const ArcCase& c : cases) {
        carousel->SetButtonsQuantity(c.n);
        carousel->UpdateButtonsPositions();
        ASSERT_EQ(carousel->tiles().size(), static_cast<std::size_t>(c.n));
        for (int i = 0; i < c.n; ++i) {
            EXPECT_NEAR(TileYaw(i), c.angles[static_cast<std::size_t>(i)], 1e-3f) << c.n << " tiles, slot " << i;
            auto* tile = carousel->tiles()[static_cast<std::size_t>(i)];
            EXPECT_NEAR(tile->transform().position().y, 1.4f, 1e-4f);
            // Upright, its forward pointing from the user away through the tile.
            EXPECT_NEAR(engine::YawOf(tile->transform().forward()), c.angles[static_cast<std::size_t>(i)], 1e-3f);
            EXPECT_NEAR(tile->transform().forward().y, 0.0f, 1e-5f);
            carousel->SetOffset(i);
            EXPECT_FLOAT_EQ(carousel->GetOffsetTargetAngle(), c.targets[static_cast<std::size_t>(i)]);
        }
    }
}

TEST_F(SlideshowTest, TwelveTilesRunPastAFullTurnAndNoneIsLeftOut) {
    carousel->SetButtonsQuantity(12);
    carousel->UpdateButtonsPositions();
    ASSERT_EQ(carousel->tiles().size(), 12u);
    // Twelve tiles have 11 gaps, 11 * 35 = 385 degrees; half is 192.5, which gives a start of
    // -193.
    EXPECT_EQ(VR_Gui_VRESlideshow::StartAngle(12, 35), -193);
    for (int i = 0; i < 12; ++i) {
        const float angle = static_cast<float>(-193 + 35 * i);  // up to 192
        const float yaw = TileYaw(i);
        // A yaw read from a position cannot exceed one turn, so the difference is taken modulo
        // 360: -193 and 167 are the same direction.
        EXPECT_NEAR(std::remainder(yaw - angle, 360.0f), 0.0f, 1e-3f) << "slot " << i;
        carousel->SetOffset(i);
        // The target angle is not wrapped: slot 0 gives 11 * 35 - 193 = 192 and slot 11 gives
        // -193.
        EXPECT_FLOAT_EQ(carousel->GetOffsetTargetAngle(), static_cast<float>((11 - i) * 35 - 193));
    }
}

TEST_F(SlideshowTest, ShrinkingClampsTheOffsetAndAQuantityOfZeroLaysOutOneTile) {
    carousel->SetButtonsQuantity(5);
    carousel->UpdateButtonsPositions();
    carousel->SetOffset(4);
    carousel->SetButtonsQuantity(2);
    carousel->UpdateButtonsPositions();
    // Slot 4 no longer exists with two tiles, so the offset is pulled back to the last one, 1.
    EXPECT_EQ(carousel->offset(), 1);
    engine.Step();
    EXPECT_EQ(carousel->tiles().size(), 2u);
    carousel->SetButtonsQuantity(0);
    carousel->UpdateButtonsPositions();
    EXPECT_EQ(carousel->buttonsQuantity(), 1);
    EXPECT_EQ(carousel->tiles().size(), 1u);
}

TEST_F(SlideshowTest, StepsStopAtTheEdges) {
    carousel->SetButtonsQuantity(3);
    // GoRight lowers the offset and GoLeft raises it. At 0 a step right does nothing, and the
    // third step left stays at 2, the last of three slots.
    carousel->GoRight();
    EXPECT_EQ(carousel->offset(), 0);
    carousel->GoLeft();
    carousel->GoLeft();
    carousel->GoLeft();
    EXPECT_EQ(carousel->offset(), 2);
    carousel->GoFirst();
    EXPECT_EQ(carousel->offset(), 0);
}

TEST_F(SlideshowTest, TheTileOfAnExperienceIndexOrTheFallbackPoint) {
    carousel->SetButtonsQuantity(3);
    carousel->UpdateButtonsPositions();
    EXPECT_EQ(carousel->GetButtonPositionAtVREIndex(2), carousel->tiles()[2]->transform().position());
    EXPECT_EQ(carousel->GetButtonPositionAtVREIndex(7), (engine::Vector3{0, 0, 5}));
    // Only slot 0 loses its button, yet asking for index 2 now gives the fallback point and a
    // warning, although tile 2 itself is untouched.
    engine.DestroyImmediate(*carousel->tiles()[0]->FindChild(VRE_Button::kObjectName));
    engine::ScopedLogCapture log;
    EXPECT_EQ(carousel->GetButtonPositionAtVREIndex(2), (engine::Vector3{0, 0, 5}));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "GetButtonPositionAtVREIndex: "));
}

TEST_F(SlideshowTest, ALayoutAfterATurnKeepsTheTilesWhereTheyWereOnTheParent) {
    carousel->SetButtonsQuantity(3);
    carousel->UpdateButtonsPositions();
    carousel->slideshowParent()->transform().SetRotation(engine::Quat::Euler(0, 35, 0));
    // Local positions are compared because the world positions turn with the parent. A layout that
    // ignored the parent's 35 degrees would shift the tiles against it.
    const engine::Vector3 before = carousel->tiles()[0]->transform().localPosition();
    carousel->UpdateButtonsPositions();
    const engine::Vector3 after = carousel->tiles()[0]->transform().localPosition();
    EXPECT_LT(glm::length(after - before), 1e-3f);
}

}  // namespace
}  // namespace ui
