// The viewer's menu controller, its loading panel and the confirmation asked
// before leaving a live session.
#include <gtest/gtest.h>

#include "StandaloneFixture.h"
#include "content/Configuration.h"
#include "content/SceneGroup.h"
#include "device/VR_UI_CursorFade.h"
#include "engine/CanvasGroup.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "standalone/StandaloneTemplates.h"
#include "standalone/StandaloneView_LoadingPanel.h"
#include "ui/CircularSpinner.h"
#include "ui/VR_Gui_Background.h"
#include "ui/VR_Gui_GazeToggledDragMenu.h"

namespace stdltest {
namespace {

using standalone::StandaloneView_LoadingPanel;

// Hangs hand-made buttons, menu, backdrop, confirmation panel and cursor on the menu controller of
// the stub viewer scene, so that a test can read directly what the controller switches on or off.
class PanelsTest : public StandaloneTest {
protected:
    // The scene has to be open before the parts are made, because the controller they are linked
    // to is created by it. One test calls this again to equip a freshly loaded viewer.
    void SetUp() override {
        AddStubScenes();
        Open(1);
        gui = engine.FindObjectOfType<standalone::StandaloneViewGuiMaster>();
        ASSERT_TRUE(gui);
        engine::SceneObject& menuObject = engine.CreateObject("Menu");
        menu = &menuObject.AddComponent<ui::VR_Gui_GazeToggledDragMenu>();
        gui->dragMenu = &menuObject;
        for (auto* slot : {&gui->menuBtnAbout, &gui->menuBtnConnect, &gui->menuBtnPrev, &gui->menuBtnNext, &gui->btnHome,
                           &gui->menuBtnClose, &gui->menuBtnFloorplan}) {
            *slot = &engine.CreateObject("Button");
        }
        // The backdrop is not linked to the controller; it only carries the name its class
        // defines. It starts transparent, so that a later alpha of 1 shows it was raised.
        engine::SceneObject& backdrop = engine.CreateObject(ui::VR_Gui_Background::kObjectName);
        backdropGroup = &backdrop.AddComponent<engine::CanvasGroup>();
        backdropGroup->SetAlpha(0.0f);
        backdrop.AddComponent<ui::VR_Gui_Background>();
        engine::SceneObject& confirm = engine.CreateObject("Confirm");
        confirmGroup = &confirm.AddComponent<engine::CanvasGroup>();
        confirmGroup->SetAlpha(0.0f);
        gui->cgConfirmExitPanel = confirmGroup;
        cursor = &engine.CreateObject("Cursor").AddComponent<device::VR_UI_CursorFade>();
        gui->cursorFade = cursor;
        // Gives the new parts a frame with their links in place before a test uses them.
        Frame();
    }

    // Puts an experience of `renders` renders (and a floorplan when asked) in the catalogue.
    void ShowExperience(int renders, bool floorplan) {
        auto vre = std::make_shared<content::VRE>();
        vre->slug = "shown";
        auto group = std::make_shared<content::SceneGroup>();
        group->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
        for (int i = 0; i < renders; ++i) {
            auto fpr = std::make_shared<content::FPRV2>();
            fpr->slug = "r" + std::to_string(i);
            group->fprs->push_back(fpr);
        }
        vre->sgs->push_back(group);
        if (floorplan) {
            // The floorplan array is created only when one is asked for, so the other cases keep
            // the experience's default.
            vre->floorplans = content::MakeArray<content::Floorplan>();
            vre->floorplans->push_back(content::Floorplan{});
        }
        auto* vm = master()->vreMaster.get();
        // A new list of one replaces the old catalogue, so index 0 is valid and selects the
        // experience just built.
        vm->vres = std::make_shared<viewer::VreList>(viewer::VreList{vre});
        vm->SetVREIdx(0);
    }

    // These point to objects of the open scene and do not own them. Loading a scene leaves them
    // stale until SetUp fills them again.
    standalone::StandaloneViewGuiMaster* gui = nullptr;
    ui::VR_Gui_GazeToggledDragMenu* menu = nullptr;
    engine::CanvasGroup* backdropGroup = nullptr;
    engine::CanvasGroup* confirmGroup = nullptr;
    device::VR_UI_CursorFade* cursor = nullptr;
};

TEST_F(PanelsTest, TheLoadingPanelFollowsTheStateOnlyWhenItChanges) {
    auto& object = engine.CreateObject("Loading");
    auto& panel = object.AddComponent<StandaloneView_LoadingPanel>();
    auto& text = engine.CreateObject("Status").AddComponent<engine::Text>();
    // A text of the test's own reveals whether the panel has written anything yet.
    text.SetText("Set on the object");
    auto& spinner = engine.CreateObject("Spinner").AddComponent<ui::CircularSpinner>();
    panel.txtStatus = &text;
    panel.spinner = &spinner;
    struct Step {
        State state;
        const char* text;
        bool spinning;
    };
    // STARTUP comes first and last with different results. At first it is no change from the
    // panel's initial state, so the object's text stays; coming back from LS_WAITING it is a
    // change, and the text is cleared. The repeated LS_WAITING covers a call without a change, and
    // the three download states share one text.
    const Step steps[] = {
        {State::STARTUP, "Set on the object", false},
        {State::VRE_PARSING, "Downloading Project...", true},
        {State::VRE_DOWNLOADING, "Downloading Project...", true},
        {State::VRE_DOWNLOADED, "Downloading Project...", true},
        {State::VRE_VIEWING, "", false},
        {State::LS_WAITING, "Waiting for host...", true},
        {State::LS_WAITING, "Waiting for host...", true},
        {State::STARTUP, "", false},
    };
    for (const Step& s : steps) {
        panel.UpdateUI(s.state);
        EXPECT_EQ(text.text(), s.text) << static_cast<int>(s.state);
        EXPECT_EQ(spinner.isVisible, s.spinning) << static_cast<int>(s.state);
        EXPECT_EQ(panel.isFading, s.spinning);
        EXPECT_EQ(panel.curState, s.state);
    }
}

TEST_F(PanelsTest, EveryTextOfTheViewerPanelsHasABoxItIsDrawnIn) {
    // A text is drawn into its box: one without a box never shows, "Waiting for host..." included.
    standalone::StandaloneTemplates::Register(engine);
    for (const char* name : {standalone::StandaloneTemplates::kLoadingPanel,
                             standalone::StandaloneTemplates::kConfirmExitPanel,
                             standalone::StandaloneTemplates::kLSSessionPanel}) {
        // Instantiate finds a template by name, so Register has to come first.
        engine::SceneObject* panel = engine.Instantiate(name);
        ASSERT_TRUE(panel) << name;
        const auto texts = panel->GetComponentsInChildren<engine::Text>(true);
        // With no texts at all the loop below would pass without checking anything.
        ASSERT_FALSE(texts.empty()) << name;
        for (engine::Text* text : texts) {
            const auto* box = text->GetComponent<engine::RectTransform>();
            ASSERT_TRUE(box) << name << " " << text->gameObject().name();
            EXPECT_GT(box->rect().width, 0.0f) << name << " " << text->gameObject().name();
            EXPECT_GT(box->rect().height, 0.0f) << name << " " << text->gameObject().name();
            EXPECT_GT(text->fontSize(), 0);
        }
    }
}

TEST_F(PanelsTest, TheMenuFitsTheExperienceShown) {
    using C = content::Configuration;
    struct Case {
        int renders;
        bool floorplan;
        bool steps;
        float angle;
    };
    // Floorplan and stepping together choose one of four trigger angles: neither gives w1, a
    // floorplan alone w2, stepping alone w3 and both w4. One render offers no stepping; with
    // three, the previous, next and home buttons appear together.
    const Case cases[] = {
        {1, false, false, C::scrollTriggerAngle_w1},
        {1, true, false, C::scrollTriggerAngle_w2},
        {3, false, true, C::scrollTriggerAngle_w3},
        {3, true, true, C::scrollTriggerAngle_w4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.renders) + (c.floorplan ? " with floorplan" : ""));
        // The same controller serves all cases, so buttons must be switched off as well as on: the
        // floorplan button shows in the second case, hides in the third and shows again in the
        // fourth.
        ShowExperience(c.renders, c.floorplan);
        gui->EnableFPRMode(false, true);
        EXPECT_FALSE(gui->menuBtnAbout->activeSelf());
        EXPECT_FALSE(gui->menuBtnConnect->activeSelf());
        EXPECT_EQ(gui->menuBtnFloorplan->activeSelf(), c.floorplan);
        EXPECT_EQ(gui->menuBtnPrev->activeSelf(), c.steps);
        EXPECT_EQ(gui->menuBtnNext->activeSelf(), c.steps);
        EXPECT_EQ(gui->btnHome->activeSelf(), c.steps);
        EXPECT_TRUE(gui->menuBtnClose->activeSelf());
        EXPECT_FLOAT_EQ(menu->scrollTriggerAngle, c.angle);
    }
    // Asked to load, it takes the presenter's navigation kind once.
    Utils::collabNavMethod = viewer::ViewType::COLLAB_HOTSPOT;
    gui->EnableFPRMode(true, false);
    EXPECT_EQ(master()->vreMaster->curViewType, viewer::ViewType::COLLAB_HOTSPOT);
    // Taking the kind resets it to DEFAULT, so a later load does not inherit the presenter's
    // choice.
    EXPECT_EQ(Utils::collabNavMethod, viewer::ViewType::DEFAULT);
}

TEST_F(PanelsTest, ExitLeavesAtOnceUnlessConnectedInACollaborateSession) {
    using Mode = collab::VRCollabNetworkManager::CollabMode;
    auto& net = collab::VRCollabNetworkManager::instance();
    struct Case {
        bool connected;
        Mode mode;
        bool asks;
    };
    // The first two cases each lack one condition, showing that neither a connection nor the
    // COLLABORATE mode is enough alone to ask for confirmation.
    const Case cases[] = {{false, Mode::COLLABORATE, false}, {true, Mode::KIOSK, false}, {true, Mode::COLLABORATE, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.connected) + " " + std::to_string(static_cast<int>(c.mode)));
        Open(1);
        // The load above replaced the controller and the parts hung on it, so they are built again
        // and the fixture's pointers renewed.
        SetUp();
        rooms->isConnected = c.connected;
        net.collabMode = c.mode;
        // The load counter survives scene changes and adds up over all cases, so the check below
        // compares with the count taken before this exit.
        const int lobbyLoads = Loads(0);
        gui->Exit();
        EXPECT_EQ(master()->IsTransitioning(), !c.asks);
        EXPECT_EQ(gui->IsConfirmExitOpen(), c.asks);
        // While the question is open the panel alone should take input: it becomes interactive
        // over a full backdrop, and the menu and cursor fade are switched off.
        if (c.asks) {
            EXPECT_TRUE(confirmGroup->interactable && confirmGroup->blocksRaycasts);
            EXPECT_FLOAT_EQ(backdropGroup->alpha(), 1.0f);
            EXPECT_FALSE(menu->enabled());
            EXPECT_FALSE(cursor->enabled());
        }
        // Long enough for the lobby to load when the exit goes ahead; while the question stands,
        // the count must not move.
        RunFor(1.2);
        EXPECT_EQ(Loads(0), lobbyLoads + (c.asks ? 0 : 1));
    }
}

TEST_F(PanelsTest, TheConfirmationIsCancelledOrLeavesTheSessionForGood) {
    auto& net = collab::VRCollabNetworkManager::instance();
    net.collabMode = collab::VRCollabNetworkManager::CollabMode::COLLABORATE;
    // Being in a named room makes Exit ask first, and gives the confirmation a room id to keep.
    rooms->PutInRoom("session-room");
    gui->Exit();
    ASSERT_TRUE(gui->IsConfirmExitOpen());
    // Cancelling must undo everything that asking changed and leave the session connected, so the
    // second Exit below can ask again.
    gui->ConfirmSessionExitPanelCancelClicked();
    EXPECT_FALSE(gui->IsConfirmExitOpen());
    EXPECT_FALSE(confirmGroup->interactable || confirmGroup->blocksRaycasts);
    EXPECT_FLOAT_EQ(backdropGroup->alpha(), 0.0f);
    EXPECT_TRUE(menu->enabled());
    EXPECT_TRUE(cursor->enabled());
    EXPECT_FALSE(master()->IsTransitioning());

    // Switched on beforehand so that the confirmation can be seen to clear it.
    net.autoConnect = true;
    gui->Exit();
    gui->ConfirmSessionExitPanelConfirmClicked();
    // The room's id is still recorded although the client has been disconnected from it.
    EXPECT_EQ(Utils::lsRoomId, "session-room");
    EXPECT_FALSE(net.autoConnect);
    EXPECT_FALSE(rooms->isConnected);
    EXPECT_TRUE(master()->IsTransitioning());
    RunFor(1.2);
    EXPECT_EQ(Loads(0), 1);
}

TEST_F(PanelsTest, TheTutorialSwitchesTheCursorFadeOffAndOnAgain) {
    // Starts from an enabled fade, so that the switch-off is visible.
    cursor->SetEnabled(true);
    Utils::isTutorialOpen = true;
    Frame();
    EXPECT_FALSE(cursor->enabled());
    // A second frame with the flag unchanged checks that the fade stays off.
    Frame();
    EXPECT_FALSE(cursor->enabled());
    Utils::isTutorialOpen = false;
    Frame();
    EXPECT_TRUE(cursor->enabled());
    // Without a cursor fade the flag is only followed.
    gui->cursorFade.reset();
    Utils::isTutorialOpen = true;
    Frame();
    // The controller's own copy of the flag still moves, even with no fade to switch.
    EXPECT_TRUE(gui->isTutOpened);
}

}  // namespace
}  // namespace stdltest
