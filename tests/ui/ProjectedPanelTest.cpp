/*
 * Checks where a projected panel lands in two of its modes, and that the backdrop collects its
 * side images once and is found again after a scene load. The panel tests set a mode and an
 * offset, turn the rig's head, call UpdateProjection and compare the panel's transform with a
 * position worked out by hand. Those positions assume an eye at (0, 1.4, 0), in metres, with
 * heading 90 pointing along +X.
 */
#include "ui/VR_Gui_ProjectedPanel.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "ui/PanelTemplates.h"
#include "ui/VR_Gui_Background.h"
#include "ui/VR_Gui_VRESlideshow.h"
#include "ui/VRE_Button.h"

namespace ui {
namespace {

using Mode = VR_Gui_ProjectedPanel::ProjectionMode;

// Puts the panel on a child of UI and links it to the fixture's camera rig. Mode, offset and
// carousel are left to the test; without a call to Carousel the panel has no tiles to aim at.
class ProjectedPanelTest : public uitest::UiTest {
protected:
    ProjectedPanelTest() {
        ui = &engine.CreateObject("UI");
        engine::SceneObject& o = engine.CreateObject("Canvas_Detail", ui);
        panel = &o.AddComponent<VR_Gui_ProjectedPanel>();
        panel->VR_CameraRig = viewer::Link<viewer::CameraRig>(*rig);
    }
    // A carousel whose tiles the test places by hand.
    VR_Gui_VRESlideshow& Carousel(const std::vector<engine::Vector3>& at) {
        // Registered before the carousel is asked for its buttons, so that its tiles are bare
        // buttons without the real template's contents.
        engine.RegisterTemplate(VR_Gui_VRESlideshow::kTemplateName, [](engine::SceneObject& root) {
            root.engine().CreateObject(VRE_Button::kObjectName, &root).AddComponent<VRE_Button>();
        });
        auto& carousel = engine.CreateObject("Carousel").AddComponent<VR_Gui_VRESlideshow>();
        carousel.SetButtonsQuantity(static_cast<int>(at.size()));
        carousel.UpdateButtonsList();
        for (std::size_t i = 0; i < at.size(); ++i) {
            engine::Transform& t = carousel.tiles()[i]->transform();
            t.SetPosition(at[i]);
            // Turns the tile's forward away from the eye, which is the facing the panel is later
            // expected to share.
            t.SetRotation(engine::Quat::LookRotation(at[i] - engine::Vector3(0, 1.4f, 0)));
        }
        panel->ss = &carousel;
        return carousel;
    }
    engine::SceneObject* ui = nullptr;
    VR_Gui_ProjectedPanel* panel = nullptr;
};

TEST_F(ProjectedPanelTest, InFrontOfTheTileNearestTheLineOfSightTheEarlierOnATie) {
    panel->projectionMode = Mode::NEAREST_VRE_FORWARD;
    panel->projectedOffset = 1.0f;
    // Two tiles as far from the probe 5 m ahead, one either side, and one far off.
    Carousel({{-2, 1.4f, 5}, {2, 1.4f, 5}, {-5, 1.4f, -1}});
    Frame();
    panel->UpdateProjection(true);
    // Both front tiles are 2 m from the probe at (0, 1.4, 5) and the third is about 7.8 m away, so
    // the first in the list has to win.
    const engine::Vector3 tile(-2, 1.4f, 5);
    // One metre, the offset, back from the tile towards the eye. The line from eye to tile is (-2,
    // 0, 5), about 5.39 long, which puts the panel near (-1.63, 1.4, 4.07).
    const engine::Vector3 expected = tile - glm::normalize(tile - engine::Vector3(0, 1.4f, 0));
    EXPECT_LT(glm::length(panel->transform().position() - expected), 1e-4f);
    // Facing away from the user, like the tile.
    EXPECT_NEAR(glm::dot(panel->transform().forward(), glm::normalize(expected - engine::Vector3(0, 1.4f, 0))), 1.0f,
                1e-4f);
    EXPECT_EQ(panel->targets.size(), 3u);

    // Closing places it again: modes 0 and 1 place on every call.
    rig->Look(-90.0f);
    panel->UpdateProjection(false);
    // The probe is now at (-5, 1.4, 0), 1 m from the third tile and about 5.8 m from the first.
    // The panel belongs one metre from the third tile towards the eye, along (5, 0, 1).
    EXPECT_LT(glm::length(panel->transform().position() - engine::Vector3(-5, 1.4f, -1) -
                          glm::normalize(engine::Vector3(5, 0, 1))),
              1e-3f);
}

// With no carousel set, the mode falls back to a point straight ahead: 2 m along the heading of 90
// degrees is (2, 1.4, 0).
TEST_F(ProjectedPanelTest, WithoutTilesTheNearestTileModeGoesStraightAhead) {
    panel->projectionMode = Mode::NEAREST_VRE_FORWARD;
    panel->projectedOffset = 2.0f;
    rig->Look(90.0f);
    panel->UpdateProjection(true);  // before its first frame: the anchor comes on demand
    ASSERT_TRUE(panel->dummyAnchor);
    EXPECT_LT(glm::length(panel->transform().position() - engine::Vector3(2, 1.4f, 0)), 1e-4f);
    EXPECT_NEAR(uitest::Heading(panel->transform()), 90.0f, 1e-2f);
    // The panel's first frame comes after the placement here and must not add a second set of
    // objects.
    Frame();
    EXPECT_EQ(engine.FindObjectsOfType<VR_Gui_ProjectedPanel>().size(), 1u);
    EXPECT_EQ(ui->childCount(), 1u) << "one anchor, made once";
}

TEST_F(ProjectedPanelTest, StraightAheadFollowsTheHeadingAtHeadHeightAndAnEdgeOnLookKeepsTheFacing) {
    panel->projectionMode = Mode::LOCKED_Y_FORWARD;
    panel->projectedOffset = 3.0f;
    Frame();
    // Looking down changes the heading's height not: the panel stays at head height.
    rig->Look(200.0f, 40.0f);
    panel->UpdateProjection(true);
    const engine::Vector3 p = panel->transform().position();
    EXPECT_NEAR(p.y, 1.4f, 1e-4f);
    EXPECT_NEAR(uitest::Heading(panel->transform()), 200.0f, 1e-2f);
    // The level distance stays the full offset. If the 40 degrees of pitch counted, it would
    // shrink to 3 * cos 40, about 2.3.
    EXPECT_NEAR(glm::length(glm::vec2(p.x, p.z)), 3.0f, 1e-3f);
    const engine::Quaternion facing = panel->transform().rotation();
    panel->projectedOffset = 0.0f;  // on the eye: no direction to face along
    panel->UpdateProjection(true);
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(panel->transform().rotation(), facing)), 1.0f, 1e-5f);
}

TEST_F(ProjectedPanelTest, StraightAheadIsWhereTheEyesLookWhenTheRigIsTurned) {
    panel->projectionMode = Mode::LOCKED_Y_FORWARD;
    panel->projectedOffset = 2.0f;
    Frame();
    // A render that starts facing the other way turns the rig's root; the head turns on top of it.
    for (const auto& [rootYaw, headYaw] : {std::pair{180.0f, 0.0f}, std::pair{180.0f, 30.0f}, std::pair{90.0f, -45.0f}}) {
        // The two yaws add up: 180 and 30 look along 210, 90 and -45 along 45. Placing by the
        // head's yaw alone would put the panel off by the whole turn of the root.
        rig->prefabTransform()->SetRotation(engine::Quat::Euler(0.0f, rootYaw, 0.0f));
        rig->Look(headYaw);
        panel->UpdateProjection(true);
        const engine::Vector3 eyes = rig->headPoseOrientation() * engine::Vec3::Forward;
        const engine::Vector3 toPanel = glm::normalize(panel->transform().position() - rig->headPose()->position());
        EXPECT_NEAR(glm::dot(toPanel, eyes), 1.0f, 1e-4f) << rootYaw << " " << headYaw;
    }
}

TEST_F(ProjectedPanelTest, TheBackdropCollectsItsSidesOnceAndIsFoundAgainAfterASceneChange) {
    PanelTemplates::Register(engine);
    engine.AddScene("A", [](engine::Engine& e) { e.Instantiate(PanelTemplates::kBackdrop)->SetName(PanelTemplates::kBackdrop); });
    engine.LoadScene(0);
    Frame();
    VR_Gui_Background* first = VR_Gui_Background::Instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->MyCanvasGroup()->alpha(), 0.0f);
    // This first call collects the side images and the second one reuses them, which is why an
    // image added in between must keep its white.
    first->SetBackgroundColor({0, 0, 0, 0.85f});
    // A side added later is not among the collected ones.
    auto& late = engine.CreateObject("Late", &first->gameObject()).AddComponent<engine::Image>();
    late.color = engine::Color::White();
    first->SetBackgroundColor({0, 0, 0, 0.4f});
    int sides = 0;
    for (engine::SceneObject* side : first->gameObject().children()) {
        auto* image = side->GetComponent<engine::Image>();
        if (image == &late) continue;
        ++sides;
        EXPECT_EQ(image->color, (engine::Color{0, 0, 0, 0.4f}));
    }
    EXPECT_EQ(sides, 6);
    EXPECT_EQ(late.color, engine::Color::White());

    // A handle turns false once its object is gone, so it can still be asked after the load, when
    // the raw pointer must no longer be followed.
    engine::Handle<VR_Gui_Background> old(first);
    engine.LoadScene(0);
    Frame();
    EXPECT_FALSE(old);
    VR_Gui_Background* second = VR_Gui_Background::Instance();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->gameObject().destroying());
}

}  // namespace
}  // namespace ui
