/*
 * Points a simulated head with rig->Look(yaw, pitch), runs frames, and reads what the gaze-toggled
 * menu did. The fixture builds the menu below a "UI" object with an animator and a button layout,
 * then runs one frame so that it is set up before a test body starts. Pitch decides whether the
 * menu opens, while yaw decides where it is placed and how its anchor follows. Since the menu
 * reacts only as frames pass, a test has to run Frame() after Look() before it checks anything.
 */
#include "ui/VR_Gui_GazeToggledDragMenu.h"

#include <gtest/gtest.h>

#include <memory>

#include "UiFixture.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/CanvasGroup.h"

namespace ui {
namespace {

class DragMenuTest : public uitest::UiTest {
protected:
    DragMenuTest() {
        auto controller = std::make_shared<engine::AnimatorController>();
        // Without transitions a trigger stays set, so each firing can be read and cleared.
        controller->AddTrigger("isOpen").AddTrigger("isClosed");
        controller->AddState("Idle");
        engine::SceneObject& ui = engine.CreateObject("UI");
        engine::SceneObject& o = engine.CreateObject("Canvas_DragMenu", &ui);
        anim = &o.AddComponent<engine::Animator>(controller);
        menu = &o.AddComponent<VR_Gui_GazeToggledDragMenu>();
        layout = &engine.CreateObject("Layout", &o).AddComponent<engine::CanvasGroup>();
        // Linked before the first frame; the hidden-buttons test watches the menu drive this
        // group's alpha and input flags.
        menu->canvasGroupLayout = layout;
        Frame();
    }
    // The triggers fired since the last call.
    std::pair<bool, bool> Fired() {
        // Both triggers are read before either is cleared. The pair is (isOpen, isClosed), so
        // (true, false) means the menu has opened since the last call.
        const std::pair<bool, bool> out{anim->IsTriggerSet("isOpen"), anim->IsTriggerSet("isClosed")};
        anim->ResetTrigger("isOpen");
        anim->ResetTrigger("isClosed");
        return out;
    }
    engine::Transform& anchor() { return menu->dummyAnchor->transform(); }

    engine::Animator* anim = nullptr;
    VR_Gui_GazeToggledDragMenu* menu = nullptr;
    engine::CanvasGroup* layout = nullptr;
};

TEST_F(DragMenuTest, OpensOnlyInsideThePitchBandWhateverTheYaw) {
    struct Case {
        float pitch;
        bool open;
    };
    // Both ends of the band are exclusive: 10 and 29 stay closed while 10.5 and 28.9 open. Pitch
    // is read as 0 to 360, so 350 is a look 10 degrees upwards and must not count as a large
    // downward one.
    const Case cases[] = {{0, false}, {10, false}, {10.5f, true}, {20, true}, {28.9f, true}, {29, false}, {60, false}, {350, false}};
    for (const float yaw : {0.0f, 90.0f, 225.0f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "yaw " << yaw << " pitch " << c.pitch);
            rig->Look(yaw, c.pitch);
            Frame();
            EXPECT_EQ(menu->isMenuOpen, c.open);
            EXPECT_NEAR(menu->relativeTurn_x(), c.pitch, 1e-3f);
            if (c.open) {
                // Ahead of the facing, at 0.4 m, turned away from the user.
                const engine::Vector3 p = menu->transform().position();
                EXPECT_NEAR(p.y, 0.4f, 1e-4f);
                EXPECT_NEAR(uitest::Heading(menu->transform()), yaw, 0.05f);
            }
            // Looking level closes the menu, so the next open case is a fresh opening placed at
            // the current yaw and not a follow turn still under way.
            rig->Look(yaw, 0.0f);
            Frame();
        }
    }
}

TEST_F(DragMenuTest, APositiveTriggerAngleKeepsItClosed) {
    // 15 and 25 lie inside the band that opens the menu with the default angle, so here it is the
    // changed angle alone that keeps it closed.
    menu->triggerAngle = 5.0f;
    for (const float pitch : {-3.0f, 6.0f, 15.0f, 25.0f}) {
        rig->Look(90.0f, pitch);
        Frame();
        EXPECT_FALSE(menu->isMenuOpen) << pitch;
    }
}

TEST_F(DragMenuTest, TriggersFireOnlyOnAChange) {
    // Drops whatever the fixture's first frame fired, so that the next reading holds only the
    // opening.
    Fired();
    rig->Look(0, 20);
    Frame();
    EXPECT_EQ(Fired(), std::make_pair(true, false));
    Frame();
    EXPECT_EQ(Fired(), std::make_pair(false, false));
    rig->Look(0, 0);
    Frame();
    EXPECT_EQ(Fired(), std::make_pair(false, true));
    Frame();
    // The menu is already closed, so closing it again must fire nothing.
    menu->CloseMenu();
    EXPECT_EQ(Fired(), std::make_pair(false, false));
}

TEST_F(DragMenuTest, SwitchedOffWhileLookingDownItStaysClosedAndReopensPlacedAfresh) {
    rig->Look(0, 20);
    Frame();
    ASSERT_TRUE(menu->isMenuOpen);
    menu->CloseMenu();
    menu->SetEnabled(false);
    // Clears the trigger of the close just made; the five frames at yaw 120 then have to leave
    // both unset.
    Fired();
    rig->Look(120, 20);
    Frames(5);
    EXPECT_FALSE(menu->isMenuOpen);
    EXPECT_EQ(Fired(), std::make_pair(false, false));
    // The head is still at pitch 20, so one frame is enough to reopen. Heading 120 instead of the
    // earlier 0 shows that the place is taken anew from the current yaw.
    menu->SetEnabled(true);
    Frame();
    EXPECT_TRUE(menu->isMenuOpen);
    EXPECT_NEAR(uitest::Heading(menu->transform()), 120.0f, 0.05f);
    EXPECT_NEAR(menu->initMenuTriggeredRelativeY, 120.0f, 1e-3f);
}

TEST_F(DragMenuTest, FollowsATurnPastItsWindowAndStopsWhenClosed) {
    rig->Look(0, 20);
    Frame();
    rig->Look(5, 20);
    Frames(30);
    EXPECT_NEAR(uitest::Heading(anchor()), 0.0f, 1e-3f) << "inside the window of 11";
    // The window is 11 to either side, so yaw 20 pulls the centre to 20 - 11 = 9. After three
    // frames the anchor must be on its way but not there yet, because the turn is spread over
    // time.
    rig->Look(20, 20);
    Frames(3);
    const float midway = uitest::Heading(anchor());
    EXPECT_GT(midway, 0.5f);
    EXPECT_LT(midway, 8.9f);
    Frames(60);
    EXPECT_NEAR(uitest::Heading(anchor()), 9.0f, 0.05f);

    // Leaving the band while still turning: the anchor stops where it is.
    rig->Look(60, 20);
    Frame();
    rig->Look(60, 0);
    Frame();
    const float stopped = uitest::Heading(anchor());
    Frames(30);
    EXPECT_FALSE(menu->isMenuOpen);
    EXPECT_NEAR(uitest::Heading(anchor()), stopped, 1e-3f);
    // Yaw 60 would have led to 60 - 11 = 49, so a smaller heading proves that the turn was cut
    // short.
    EXPECT_LT(stopped, 49.0f);
}

TEST_F(DragMenuTest, HiddenButtonsTakeNoInputButTheMenuStillOpens) {
    // The flag is static and so shared by all menus. It is cleared again below, and the checks in
    // between are EXPECTs, which let the test run on to that point.
    VR_Gui_GazeToggledDragMenu::isHidden = true;
    rig->Look(0, 20);
    Frame();
    EXPECT_TRUE(menu->isMenuOpen);
    EXPECT_EQ(layout->alpha(), 0.0f);
    EXPECT_FALSE(layout->interactable);
    EXPECT_FALSE(layout->blocksRaycasts);
    VR_Gui_GazeToggledDragMenu::isHidden = false;
    Frame();
    EXPECT_EQ(layout->alpha(), 1.0f);
    EXPECT_TRUE(layout->interactable);
    EXPECT_TRUE(layout->blocksRaycasts);
}

TEST_F(DragMenuTest, TheAnchorStandsAtTheHeadWithOnlyThePitchOfItsStart) {
    ASSERT_TRUE(menu->dummyAnchor);
    EXPECT_EQ(menu->dummyAnchor->name(), "Dummy Anchor");
    EXPECT_EQ(menu->gameObject().parent(), menu->dummyAnchor.get());
    // The rig's head stands at height 1.4 on the origin.
    EXPECT_NEAR(glm::length(anchor().position() - engine::Vector3(0, 1.4f, 0)), 0.0f, 1e-5f);
    // A second menu made while the head looks half round and down: its anchor is a unit rotation.
    rig->Look(180.0f, 0.0f);
    engine::SceneObject& o = engine.CreateObject("Other", engine.Find("UI"));
    auto& other = o.AddComponent<VR_Gui_GazeToggledDragMenu>();
    Frame();
    ASSERT_TRUE(other.dummyAnchor);
    const engine::Quaternion q = other.dummyAnchor->transform().rotation();
    EXPECT_NEAR(glm::length(glm::vec4(q.x, q.y, q.z, q.w)), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace ui
