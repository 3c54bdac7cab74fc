/*
 * Covers the small panels in turn: pairing code, device info, debug settings, menu rows, the
 * menu's opening, and the status bar. All but the last test get their panel from a registered
 * template through Make, which also runs a frame. They then call the panel's own methods, or turn
 * the rig's head for the menu, and compare texts, sizes and button states. A fake device bridge
 * takes the place of the headset.
 */
#include <gtest/gtest.h>

#include <memory>

#include "UiFixture.h"
#include "content/Configuration.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/LayoutElement.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "platform/FakeDeviceBridge.h"
#include "platform/Services.h"
#include "ui/LayoutSentinel.h"
#include "ui/PanelTemplates.h"
#include "ui/VR_Gui_BotStatusBar.h"
#include "ui/VR_Gui_Debug.h"
#include "ui/VR_Gui_InfoPanel.h"
#include "ui/VR_Gui_WelcomePanel.h"

namespace ui {
namespace {

namespace T = PanelTemplates;

// The constructor installs the services and registers the templates before any panel exists,
// because Make can only instantiate names the engine already knows.
class SmallPanelsTest : public uitest::UiTest {
protected:
    SmallPanelsTest() {
        platform::Services s;
        s.device = &device;
        services = std::make_unique<platform::ScopedServices>(s);
        T::Register(engine);
        ui = &engine.CreateObject("UI");
    }
    // The frame lets the new panel go through its start before the caller sees it. Checks of
    // starting values, such as the title or the first foveation level, depend on that.
    engine::SceneObject& Make(const char* name) {
        engine::SceneObject* o = engine.Instantiate(name, ui);
        EXPECT_TRUE(o);
        Frame();
        return *o;
    }
    // Declared before services, which was given its address, so the bridge is destroyed after it.
    platform::FakeDeviceBridge device;
    std::unique_ptr<platform::ScopedServices> services;
    engine::SceneObject* ui = nullptr;
};

TEST_F(SmallPanelsTest, TheWelcomePanelShowsThePairingCodeOrOffline) {
    auto* welcome = Make(T::kWelcome).GetComponent<VR_Gui_WelcomePanel>();
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->txtTitle->text(), "Connect");
    struct Case {
        std::string code;
        std::string message, shown;
        engine::Vector3 plug;
    };
    // An empty code stands for offline: another description, the word OFFLINE where the code would
    // be, and the plug picture in another place.
    const Case cases[] = {
        {"", content::Configuration::TEXT_PANEL_WELCOME_DESC_V2_2_1, "OFFLINE", {-0.9f, -0.65f, 0}},
        {"K7Q2", content::Configuration::TEXT_PANEL_WELCOME_DESC_V2_1_1, "K7Q2", {-0.51f, -0.62f, 0}},
        // A code is shown as sent, tags and all.
        {"<size=90>X</size>", content::Configuration::TEXT_PANEL_WELCOME_DESC_V2_1_1, "<size=90>X</size>",
         {-0.51f, -0.62f, 0}},
    };
    // One panel goes through the cases in order, so the second case also shows that a code
    // arriving after the offline state replaces its text and moves the plug back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        welcome->UpdateUI(c.code);
        EXPECT_EQ(welcome->txtMessage1->text(), c.message);
        EXPECT_EQ(welcome->txtMessage2->text(), "");
        EXPECT_EQ(welcome->txtShortCode->text(), c.shown);
        // With rich text off, the tags of the third code appear as characters instead of changing
        // the size.
        EXPECT_FALSE(welcome->txtShortCode->supportRichText());
        EXPECT_EQ(welcome->imgPlugTrans->transform().localPosition(), c.plug);
    }
}

TEST_F(SmallPanelsTest, TheInfoPanelShortensGearVrAndHidesUnknownNames) {
    auto* info = Make(T::kInfo).GetComponent<VR_Gui_InfoPanel>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->txtTitle->text(), "Zirko");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the version itself open.
    EXPECT_EQ(info->txtAppVersion->text().rfind("Version: ", 0), 0u);
    struct Case {
        std::string name, shown;
    };
    // The match ignores case and replaces repeated occurrences, but wants exactly one space, so
    // the name with two stays whole. A name starting with the unknown marker gives an empty label,
    // even with more text behind it.
    const Case cases[] = {{"My Gear VR", "My GV"},
                          {"gEaR vR and GEAR VR", "GV and GV"},
                          {"Gear  VR", "Gear  VR"},
                          {"Ünïcode gear vr ✓", "Ünïcode GV ✓"},
                          {"<b>Bold</b>", "<b>Bold</b>"},
                          {"<unknown>", ""},
                          {"<unknown>DEV_DEBUG", ""}};
    for (const Case& c : cases) {
        info->UpdateUI("Quest", c.name, false);
        EXPECT_EQ(info->txtDeviceName->text(), c.shown) << c.name;
        EXPECT_FALSE(info->txtDeviceName->supportRichText());
    }
    EXPECT_EQ(info->txtDeviceInfo->text(), "Quest");
    // An empty model makes the panel fall back on the one the fake device reports.
    info->UpdateUI("", "x", false);
    EXPECT_EQ(info->txtDeviceInfo->text(), "Fake Model");
}

TEST_F(SmallPanelsTest, TheUpdateNoticeChangesTheLayoutOnlyOnAChange) {
    auto* info = Make(T::kInfo).GetComponent<VR_Gui_InfoPanel>();
    engine::SceneObject* notice = info->layoutNotifUpdate.get();
    ASSERT_TRUE(notice && info->rtRoot && info->rtLayoutInfo);
    info->UpdateUI("m", "n", true);
    EXPECT_TRUE(notice->activeSelf());
    // The notice makes the root 0.25 taller, 5.5 against 5.25, and shifts the info block up by
    // 0.33.
    EXPECT_EQ(info->rtRoot->size(), engine::Vector2(6.5f, 5.5f));
    EXPECT_EQ(info->rtLayoutInfo->transform().localPosition(), engine::Vector3(0, 0.33f, 0));
    // Moved by someone else in between: a second true leaves it be.
    info->rtLayoutInfo->transform().SetLocalPosition({0, 1, 0});
    info->UpdateUI("m", "n", true);
    EXPECT_EQ(info->rtLayoutInfo->transform().localPosition(), engine::Vector3(0, 1, 0));
    // Going back to false is a change, so the layout is written again and the position set by hand
    // above is overwritten.
    info->UpdateUI("m", "n", false);
    EXPECT_FALSE(notice->activeSelf());
    EXPECT_EQ(info->rtRoot->size(), engine::Vector2(6.5f, 5.25f));
    EXPECT_EQ(info->rtLayoutInfo->transform().localPosition(), engine::Vector3(0));
}

TEST_F(SmallPanelsTest, TheDebugPanelStepsTheRenderScaleWithinItsLimits) {
    auto* debug = Make(T::kDebug).GetComponent<VR_Gui_Debug>();
    ASSERT_TRUE(debug);
    // First frame: low foveation.
    EXPECT_EQ(debug->foveationLevel, 1);
    EXPECT_FALSE(debug->btnFFVLow->interactable());
    // More presses than there are steps: from 0.5 to 3.5 by halves takes six, so the surplus shows
    // that the value stops at its limit.
    for (int i = 0; i < 8; ++i) debug->RenderScaleIncrease();
    EXPECT_FLOAT_EQ(debug->renderScale, 3.5f);
    EXPECT_EQ(debug->txtRenderScale->text(), "3.5");
    EXPECT_FALSE(debug->btnPos->interactable());
    // At a limit just the button leading beyond it is switched off; the way back stays open.
    EXPECT_TRUE(debug->btnNeg->interactable());
    for (int i = 0; i < 9; ++i) debug->RenderScaleDecrease();
    EXPECT_FLOAT_EQ(debug->renderScale, 0.5f);
    EXPECT_EQ(debug->txtRenderScale->text(), "0.5");
    EXPECT_FALSE(debug->btnNeg->interactable());
    debug->RenderScaleIncrease();
    // A whole number is written without decimals, "1" and not "1.0".
    EXPECT_EQ(debug->txtRenderScale->text(), "1");

    debug->DisplayFrequency72();
    // The rate in use is marked by its button being disabled, and a refresh must not lose that
    // mark.
    EXPECT_FALSE(debug->btn72Hz->interactable());
    EXPECT_TRUE(debug->btn60Hz->interactable());
    debug->RefreshUI();
    EXPECT_FALSE(debug->btn72Hz->interactable());

    struct Level {
        int mode, level;
        engine::Button* chosen;
    };
    // Modes 0, 2 and 3 give the level of the same number. Modes outside the range go to 0 rather
    // than to the nearest end, so 7 means off and not high. Level 1 is the starting state checked
    // above.
    for (const Level& l : {Level{0, 0, debug->btnFFVOff.get()}, Level{2, 2, debug->btnFFVMed.get()},
                           Level{3, 3, debug->btnFFVHigh.get()}, Level{7, 0, debug->btnFFVOff.get()},
                           Level{-1, 0, debug->btnFFVOff.get()}}) {
        debug->SetFFR(l.mode);
        EXPECT_EQ(debug->foveationLevel, l.level) << l.mode;
        for (engine::Button* b : {debug->btnFFVOff.get(), debug->btnFFVLow.get(), debug->btnFFVMed.get(), debug->btnFFVHigh.get()}) {
            // Exactly one of the four buttons is disabled, the one for the current level.
            EXPECT_EQ(b->interactable(), b != l.chosen) << l.mode;
        }
    }
}

TEST_F(SmallPanelsTest, ALayoutOfHiddenButtonsTakesNoRoomAndNamedLayoutsSwitch) {
    engine::SceneObject& menu = Make(T::kMenu);
    auto* master = menu.GetComponent<LayoutSentinelMaster>();
    ASSERT_TRUE(master);
    engine::SceneObject* fprNav = menu.FindChild(T::kLayoutFPRNav);
    engine::SceneObject* vreNav = menu.FindChild(T::kLayoutVRENav);
    ASSERT_TRUE(fprNav && vreNav);
    // The lobby layout of the template: render navigation hidden, so its row takes no room.
    EXPECT_TRUE(fprNav->GetComponent<engine::LayoutElement>()->ignoreLayout);
    EXPECT_FALSE(menu.FindChild(T::kLayoutLobby)->GetComponent<engine::LayoutElement>()->ignoreLayout);
    // One visible button is enough for the row to take room again, but the row notices it in a
    // frame, not at the call.
    menu.FindChild(T::kBtnNext)->SetActive(true);
    Frame();
    EXPECT_FALSE(fprNav->GetComponent<engine::LayoutElement>()->ignoreLayout);

    master->LayoutSetActive("LayoutVRENav", false);
    EXPECT_FALSE(vreNav->activeSelf());
    // A name that matches no layout is passed over and leaves the other rows as they are.
    master->LayoutSetActive("LayoutNoSuch", false);
    EXPECT_TRUE(fprNav->activeSelf());
    master->LayoutSetActive("LayoutVRENav", true);
    EXPECT_TRUE(vreNav->activeSelf());
}

TEST_F(SmallPanelsTest, TheTemplateMenuShowsAndTakesRaysOnlyWhileOpen) {
    engine::SceneObject& menu = Make(T::kMenu);
    auto* group = menu.GetComponent<engine::CanvasGroup>();
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_FALSE(group->blocksRaycasts);
    // A positive pitch looks down, and 20 degrees of it open the menu. The 20 frames give the
    // change time to finish before the end values are read.
    rig->Look(0.0f, 20.0f);
    Frames(20);
    EXPECT_EQ(group->alpha(), 1.0f);
    EXPECT_TRUE(group->blocksRaycasts);
    rig->Look(0.0f, 0.0f);
    Frames(20);
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_FALSE(group->blocksRaycasts);
}

TEST_F(SmallPanelsTest, TheStatusBarTooltipAndTheMirroredGroup) {
    engine::SceneObject& bar = engine.CreateObject("StatusBar", ui);
    auto& status = bar.AddComponent<VR_Gui_BotStatusBar>();
    // There is no template here, so the test links the tooltip parts itself, and hides the root to
    // give the hover something to change.
    status.toolTipRoot = &engine.CreateObject("Tooltip", &bar);
    status.toolTipArrowControllerSleep = &engine.CreateObject("Arrow", &bar);
    status.txtTooltip = &engine.CreateObject("Text", &bar).AddComponent<engine::Text>();
    status.toolTipRoot->SetActive(false);
    status.OnHover_ControllerSleep();
    EXPECT_EQ(status.txtTooltip->text(), " Controller Inactive ");
    EXPECT_TRUE(status.toolTipRoot->activeSelf());
    status.OnHoverExit();
    EXPECT_FALSE(status.toolTipRoot->activeSelf());
    EXPECT_FALSE(status.toolTipArrowControllerSleep->activeSelf());

    auto& a = engine.CreateObject("A").AddComponent<engine::CanvasGroup>();
    auto& b = engine.CreateObject("B").AddComponent<engine::CanvasGroup>();
    engine::SceneObject& mirror = engine.CreateObject("Mirror");
    auto& own = mirror.AddComponent<engine::CanvasGroup>();
    // The group takes the sum of its sources: 0.25 + 0.5 = 0.75. The larger of the two would give
    // 0.5 and their product 0.125.
    mirror.AddComponent<VR_Gui_MirrorCanvasGroup>().cgs = {&a, &b};
    a.SetAlpha(0.25f);
    b.SetAlpha(0.5f);
    Frame();
    EXPECT_FLOAT_EQ(own.alpha(), 0.75f);
}

}  // namespace
}  // namespace ui
