/*
 * Follows the two-panel tutorial from launch to close, and the stored preference that decides
 * whether it opens on the next launch. While it is open the gaze menu is disabled and a static
 * flag is set. The way it is closed decides whether the menu comes back and whether the preference
 * is written.
 */
#include "ui/VR_Gui_TutorialPanels.h"

#include <gtest/gtest.h>

#include "engine/CanvasGroup.h"
#include "engine/Text.h"
#include "ui/LobbyPanels.h"
#include "ui/VR_Gui_GazeToggledDragMenu.h"
#include "LobbyUiFixture.h"

namespace uitest {
namespace {

using State = ui::VR_Gui_TutorialPanels::TutorialState;

class TutorialTest : public UiFixture {
protected:
    void Launch() {
        engine::SceneObject& uiRoot = *engine.Find("UI");
        menu = &engine.CreateObject("Canvas_DragMenu").AddComponent<ui::VR_Gui_GazeToggledDragMenu>();
        // The menu has to exist by now, because the panels are handed a pointer to it.
        ui::BuildTutorialPanels(uiRoot, menu);
        tutorial = engine.FindObjectOfType<ui::VR_Gui_TutorialPanels>();
        clock.Advance(0.02);
        engine.Step();
    }
    // Imitates a restart: the scene objects are rebuilt while the fixture's preferences stay. The
    // old canvases go first, since they are looked up by name and Launch creates objects with the
    // same names.
    void Relaunch() {
        engine.DestroyImmediate(tutorial->gameObject());
        for (const char* name : {"Canvas_Tutorial1", "Canvas_Tutorial2", "Canvas_DragMenu"}) {
            engine.DestroyImmediate(*engine.Find(name));
        }
        Launch();
    }
    // A panel counts as shown only when it is fully opaque and also takes rays, so one in mid-fade
    // does not pass.
    bool Shown(int panel) const {
        auto* g = (panel == 1 ? tutorial->cgTutorialPanel1 : tutorial->cgTutorialPanel2).get();
        return g->alpha() == 1.0f && g->blocksRaycasts;
    }
    ui::VR_Gui_GazeToggledDragMenu* menu = nullptr;
    ui::VR_Gui_TutorialPanels* tutorial = nullptr;
};

TEST_F(TutorialTest, FirstLaunchRunsBothPanelsAndFinishingStoresThatItRan) {
    Launch();
    EXPECT_EQ(tutorial->TutState(), State::PANEL1);
    EXPECT_TRUE(Shown(1));
    EXPECT_TRUE(standalone::StandaloneViewUtils::isTutorialOpen);
    EXPECT_FALSE(menu->enabled());
    tutorial->LaunchTutorialPanel();  // already open: nothing changes
    EXPECT_EQ(tutorial->TutState(), State::PANEL1);
    tutorial->TutorialPanel1ToggleClicked();
    EXPECT_EQ(tutorial->txtBtnTut1Toggle->text(), "that was easy!");
    tutorial->TutorialPanel1ToggleClicked();
    EXPECT_EQ(tutorial->txtBtnTut1Toggle->text(), "stare at me");
    tutorial->TutorialPanel1NextClicked();
    EXPECT_EQ(tutorial->TutState(), State::PANEL2);
    EXPECT_FALSE(Shown(1));
    EXPECT_TRUE(Shown(2));
    EXPECT_FALSE(tutorial->cgTP2_BtnPlug->blocksRaycasts);
    tutorial->TutorialPanel2NextClicked();
    EXPECT_EQ(tutorial->TutState(), State::CLOSED);
    EXPECT_FALSE(Shown(2));
    EXPECT_TRUE(menu->enabled());
    EXPECT_FALSE(standalone::StandaloneViewUtils::isTutorialOpen);
    // The fallback is 1, so reading 0 proves that a value was really stored.
    EXPECT_EQ(prefs->GetInt("isFirstLaunch", 1), 0);
    Relaunch();
    EXPECT_EQ(tutorial->TutState(), State::CLOSED);
}

TEST_F(TutorialTest, LeavingWithTheReturnActionKeepsItDue) {
    Launch();
    tutorial->CloseTutorial(true, false, true);
    EXPECT_EQ(tutorial->TutState(), State::CLOSED);
    EXPECT_TRUE(menu->enabled());
    // 1 is also the fallback, so this holds whether the key is absent or still 1; both mean the
    // tutorial is due again.
    EXPECT_EQ(prefs->GetInt("isFirstLaunch", 1), 1);
    Relaunch();
    EXPECT_EQ(tutorial->TutState(), State::PANEL1);
}

TEST_F(TutorialTest, ThePlugButtonLeavesTheMenuOffAndDestroyingClearsTheOpenFlag) {
    Launch();
    tutorial->TutorialPanel1NextClicked();
    tutorial->TutorialPanel2PlugClicked();
    EXPECT_EQ(tutorial->TutState(), State::CLOSED);
    EXPECT_FALSE(menu->enabled());
    EXPECT_EQ(prefs->GetInt("isFirstLaunch", 1), 0);
    // Raised by hand after the close, so that clearing it can only be the work of destroying the
    // tutorial.
    standalone::StandaloneViewUtils::isTutorialOpen = true;
    engine.DestroyImmediate(tutorial->gameObject());
    EXPECT_FALSE(standalone::StandaloneViewUtils::isTutorialOpen);
}

}  // namespace
}  // namespace uitest
