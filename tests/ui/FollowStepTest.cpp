#include "ui/FollowStep.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/CanvasGroup.h"
#include "ui/VR_Gui_ProjectedPanel.h"

namespace ui {
namespace {

struct Case {
    float centre, halfWidth, yaw;
    bool turned;
    float turn, newCentre;
};

TEST(FollowStepTest, KeepsTheYawInsideTheWindowAcrossTheWrap) {
    const Case cases[] = {
        // Inside the window nothing turns; outside, the window moves by the excess.
        {100, 11, 95, false, 0, 100},
        {100, 11, 80, true, -9, 91},
        {100, 11, 120, true, 9, 109},
        // The window straddles 0.
        {5, 11, 350, true, -4, 1},
        {5, 11, 20, true, 4, 9},
        {5, 11, 358, true, 0, 5},  // the lower branch, its turn clamped to nothing
        {355, 11, 2, true, 0, 355},
        {355, 11, 10, true, 4, 359},
        {355, 11, 340, true, -4, 351},
        // A turn that carries the centre over 0 either way.
        {2, 11, 345, true, -6, 356},
        {358, 11, 15, true, 6, 4},
        {3, 6, 350, true, -7, 356},
        // Nearly opposite the centre within one frame: no turn.
        {0.7f, 11, 180, false, 0, 0.7f},
        // Wider windows of the menu layouts.
        {10, 18, 340, true, -12, 358},
        {350, 18, 20, true, 12, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "C " << c.centre << " W " << c.halfWidth << " Y " << c.yaw);
        const FollowTurn t = FollowStep(c.centre, c.halfWidth, c.yaw);
        EXPECT_EQ(t.turned(), c.turned);
        EXPECT_NEAR(t.turn, c.turn, 1e-3f);
        EXPECT_NEAR(t.centre, c.newCentre, 1e-3f);
        EXPECT_GE(t.centre, 0.0f);
        EXPECT_LT(t.centre, 360.0f);
    }
}

TEST(FollowStepTest, RelativeTurnReadsYawAndPitchTogether) {
    // Yaw 90 with pitch 20 must come back as those two, not mixed up.
    class Rig : public viewer::CameraRig {
    public:
        engine::Quaternion q;
        engine::Transform* prefabTransform() override { return nullptr; }
        engine::Transform* headPose() override { return nullptr; }
        engine::Quaternion headPoseOrientation() const override { return q; }
        engine::Quaternion headPoseInitialOrientation() const override { return engine::Quat::Identity(); }
        engine::Transform* leftEyeAnchor() override { return nullptr; }
        engine::Transform* rightEyeAnchor() override { return nullptr; }
        engine::Transform* centerEyeAnchor() override { return nullptr; }
        engine::Camera* UI_Camera() override { return nullptr; }
        void Recenter() override {}
        void ScreenFade(float, viewer::ScreenFadeMode, bool) override {}
        viewer::DeviceOrientation deviceOrientation() const override { return viewer::DeviceOrientation::Unknown; }
    } rig;
    rig.q = engine::Quat::Euler(20.0f, 90.0f, 0.0f);
    const engine::Vector3 turn = RelativeHeadTurn(&rig);
    EXPECT_NEAR(turn.x, 20.0f, 1e-3f);
    EXPECT_NEAR(turn.y, 90.0f, 1e-3f);
    rig.q = engine::Quat::Euler(0.0f, 135.0f, 0.0f);
    EXPECT_NEAR(RelativeHeadTurn(&rig).y, 135.0f, 1e-3f);
    EXPECT_NEAR(RelativeHeadTurn(&rig).x, 0.0f, 1e-3f);
}

class DragPanelTest : public uitest::UiTest {
protected:
    DragPanelTest() {
        engine::SceneObject& ui = engine.CreateObject("UI");
        engine::SceneObject& o = engine.CreateObject("Canvas_Panel", &ui);
        o.AddComponent<engine::CanvasGroup>();
        panel = &o.AddComponent<VR_Gui_ProjectedPanel>();
        panel->projectionMode = VR_Gui_ProjectedPanel::ProjectionMode::CONSTANT_DRAG;
        panel->projectedOffset = 4.0f;
        Frame();
    }
    engine::Transform& anchor() { return panel->dummyAnchor->transform(); }
    VR_Gui_ProjectedPanel* panel = nullptr;
};

TEST_F(DragPanelTest, TheAnchorFollowsTheHeadPastTheWindowAndStopsWhenClosed) {
    ASSERT_TRUE(panel->dummyAnchor);
    EXPECT_EQ(panel->dummyAnchor->name(), "Panel Anchor - Canvas_Panel");
    EXPECT_EQ(panel->gameObject().parent(), panel->dummyAnchor.get());
    rig->Look(350.0f);
    panel->UpdateProjection(true);
    // 4 m ahead along the head's heading, at 0.4 m.
    const engine::Vector3 p = panel->transform().position();
    EXPECT_NEAR(p.y, 0.4f, 1e-4f);
    EXPECT_NEAR(glm::length(glm::vec2(p.x, p.z - 0.0f)), 4.0f, 1e-3f);
    EXPECT_NEAR(uitest::Heading(panel->transform()), 350.0f, 1e-2f);
    EXPECT_NEAR(panel->initMenuTriggeredRelativeY, 350.0f, 1e-3f);

    // A second opening call changes nothing.
    rig->Look(0.0f);
    panel->UpdateProjection(true);
    EXPECT_NEAR(uitest::Heading(panel->transform()), 350.0f, 1e-2f);

    // The head turns across 0 to yaw 16: the window (339..1) moves by 15.
    rig->Look(16.0f);
    Frame();
    EXPECT_NEAR(panel->initMenuTriggeredRelativeY, 5.0f, 1e-3f);
    EXPECT_NEAR(panel->scrollAngle, 15.0f, 1e-3f);
    Frames(60);
    EXPECT_NEAR(uitest::Heading(anchor()), 5.0f, 0.05f);
    EXPECT_NEAR(uitest::Heading(panel->transform()), 5.0f, 0.05f);

    // Closing leaves it where it is; the head turning on moves nothing.
    panel->UpdateProjection(false);
    rig->Look(90.0f);
    Frames(30);
    EXPECT_NEAR(uitest::Heading(panel->transform()), 5.0f, 0.05f);
}

TEST_F(DragPanelTest, TheTurnIsSpreadOverFramesBySpeedAndFrameTime) {
    rig->Look(0.0f);
    panel->UpdateProjection(true);
    rig->Look(31.0f);
    Frame();
    const float first = uitest::Heading(anchor());
    EXPECT_GT(first, 0.5f);
    EXPECT_LT(first, 20.0f);
    Frames(100);
    EXPECT_NEAR(uitest::Heading(anchor()), 20.0f, 0.05f);
}

}  // namespace
}  // namespace ui
