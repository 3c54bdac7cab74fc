/*
 * Runs the panel master against a state machine, an experience catalogue and the lobby panels
 * built from their templates, with only the binding driver, the XR device and the floorplan panel
 * faked. Tests call the click handlers, or invoke a button, and then compare four things that have
 * to change together: the scene state, the panel's canvas group, the backdrop's alpha and whether
 * the drag menu is enabled. The fixture makes all links before its first frame. Tests about
 * viewing first put an experience into the catalogue, since the layout depends on its renders,
 * floorplan and video.
 */
#include "ui/VR_GuiMaster.h"

#include <gtest/gtest.h>

#include <memory>

#include "UiFixture.h"
#include "analytics/SegmentIOMaster.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "platform/DeviceServices.h"
#include "platform/XrDevice.h"
#include "standalone/StandaloneTemplates.h"
#include "standalone/StandaloneViewUtils.h"
#include "ui/PanelTemplates.h"
#include "ui/ViewingPanels.h"
#include "ui/VR_Gui_Background.h"
#include "ui/VR_Gui_Debug.h"
#include "ui/VR_Gui_GazeToggledDragMenu.h"
#include "ui/VR_Gui_ProjectedPanel.h"
#include "binding/BindingDeviceIdentifier.h"
#include "viewer/BindingDriverPort.h"
#include "viewer/VREMaster.h"
#include "viewer/VR_SceneMaster.h"

namespace ui {
namespace {

using State = viewer::VR_SceneMaster::VRSceneState;
namespace T = PanelTemplates;

// Builds one scene group holding the given number of renders, with slugs r0, r1 and so on. The
// video flag marks render 0 only, so it has no effect when there are no renders, and the floorplan
// array is created only on request.
std::shared_ptr<content::VRE> Experience(int renders, bool floorplan, bool video) {
    auto vre = std::make_shared<content::VRE>();
    vre->slug = "exp";
    auto sg = std::make_shared<content::SceneGroup>();
    sg->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
    for (int r = 0; r < renders; ++r) {
        auto fpr = std::make_shared<content::FPRV2>();
        fpr->slug = "r" + std::to_string(r);
        if (video && r == 0) {
            fpr->ab_url = "https://example.invalid/v.vab";
            fpr->bundleType = content::FPRV2::BUNDLE_TYPE::VID_3DV;
        }
        sg->fprs->push_back(fpr);
    }
    vre->sgs->push_back(sg);
    if (floorplan) {
        // A single empty entry is enough for the floorplan button to appear; its contents play no
        // part in the layout.
        vre->floorplans = content::MakeArray<content::Floorplan>();
        vre->floorplans->push_back(content::Floorplan{});
    }
    return vre;
}

// A floorplan panel as the points of interest give one.
class OpenFloorplan : public IFloorplanPanel {
public:
    // Starts open, so that a call to CloseFloorplan can be seen in the flag.
    bool open = true;
    bool IsOpen() const override { return open; }
    void CloseFloorplan() override { open = false; }
};

// The binding driver as the state machine and the panel master reach it.
class FakeDriver : public engine::Component, public viewer::BindingDriverPort {
public:
    // Counts the InitiateBind calls; tests compare differences of it, because changes of state can
    // start a bind as well.
    int binds = 0;
    // GetDeviceIdentifier hands out this same shared object, so a test can set an owner or a
    // session on it at any time and the code under test sees the change.
    std::shared_ptr<binding::BindingDeviceIdentifier> record = std::make_shared<binding::BindingDeviceIdentifier>();
    void StartUp() override {}
    void InitiateBind(bool) override { ++binds; }
    void InitiateRebind() override {}
    void ResetBindingPanel() override {}
    void CheckIsCollabMode() override {}
    binding::VRBH_State GetBindingState() const override { return binding::VRBH_State::UNBOUND; }
    std::shared_ptr<binding::BindingDeviceIdentifier> GetDeviceIdentifier() const override { return record; }
};

// Order matters in the constructor: the panels exist before they are wired, and the state machine,
// driver and panels are linked before the first Frame(), so the components start up with their
// links in place. The menu component is looked up last.
class GuiMasterTest : public uitest::UiTest {
protected:
    GuiMasterTest() {
        engine::SceneObject& ui = engine.CreateObject("UI");
        panels = T::BuildLobbyPanels(engine, ui);
        panels.SetRig(viewer::Link<viewer::CameraRig>(*rig));
        vm = &engine.CreateObject("VREMaster").AddComponent<viewer::VREMaster>();
        engine::SceneObject& scripts = engine.CreateObject("_Scripts");
        sm = &scripts.AddComponent<viewer::VR_SceneMaster>();
        gui = &scripts.AddComponent<VR_GuiMaster>();
        // The state machine is driven by hand here: its own start-up is another story.
        sm->SetEnabled(false);
        sm->vreMaster = vm;
        sm->guiMasterLink = gui;
        driver = &scripts.AddComponent<FakeDriver>();
        sm->bindingHandshake = viewer::Link<viewer::BindingDriverPort>(*driver);
        gui->sceneMaster = sm;
        T::Wire(*gui, panels);
        Frame();
        menu = panels.menu->GetComponent<VR_Gui_GazeToggledDragMenu>();
    }
    // Replaces the whole catalogue by this one experience and selects it.
    void Use(std::shared_ptr<content::VRE> vre) {
        vm->vres = std::make_shared<viewer::VreList>(viewer::VreList{std::move(vre)});
        vm->SetVREIdx(0);
    }
    // Reads the button's own active flag. The path must name an existing child of the menu, as the
    // result of the lookup is used directly.
    bool Shown(const char* path) { return panels.menu->FindChild(path)->activeSelf(); }
    float Backdrop() { return VR_Gui_Background::Instance()->MyCanvasGroup()->alpha(); }
    engine::CanvasGroup* Group(const engine::Handle<engine::SceneObject>& o) {
        return o->GetComponent<engine::CanvasGroup>();
    }

    T::LobbyPanels panels;
    viewer::VREMaster* vm = nullptr;
    viewer::VR_SceneMaster* sm = nullptr;
    VR_GuiMaster* gui = nullptr;
    VR_Gui_GazeToggledDragMenu* menu = nullptr;
    FakeDriver* driver = nullptr;
};

TEST_F(GuiMasterTest, ViewingLayoutsShowTheirButtonsAndSetTheFollowWindow) {
    struct Case {
        int renders;
        bool floorplan, video;
        float window;
    };
    // A video gives 18 whatever else there is. Without one, several renders give 14, or 18 with a
    // floorplan, and a single render gives 6, or 12 with a floorplan.
    const Case cases[] = {{3, true, false, 18}, {3, false, false, 14}, {3, true, true, 18}, {3, false, true, 18},
                          {1, false, false, 6}, {1, true, false, 12}, {1, false, true, 18}, {1, true, true, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.renders << " renders, floorplan " << c.floorplan << ", video " << c.video);
        // Every case starts from the lobby layout with its window of 14. Without this, Prev, Next
        // and Home shown by a case with three renders would still be visible in the later cases
        // with one.
        gui->SwitchDragMenuToSelectionMode();
        EXPECT_FLOAT_EQ(menu->scrollTriggerAngle, 14.0f);
        for (const char* path : {T::kBtnAbout, T::kBtnHelp, T::kBtnConnect}) EXPECT_TRUE(Shown(path)) << path;
        for (const char* path : {T::kBtnPrev, T::kBtnNext, T::kBtnHome, T::kBtnClose, T::kBtnFloorplan}) {
            EXPECT_FALSE(Shown(path)) << path;
        }
        Use(Experience(c.renders, c.floorplan, c.video));
        // Entering viewing picks the buttons and the window from the experience selected just
        // before, so Use() has to come first.
        gui->EnableFPRMode(false);
        EXPECT_EQ(sm->SceneState(), State::VRE_FPR);
        EXPECT_FALSE(Shown(T::kBtnAbout));
        EXPECT_FALSE(Shown(T::kBtnHelp));
        EXPECT_FALSE(Shown(T::kBtnConnect));
        EXPECT_TRUE(Shown(T::kBtnClose));
        EXPECT_EQ(Shown(T::kBtnFloorplan), c.floorplan);
        // Below two renders Prev, Next and Home keep what the lobby layout gave them: hidden.
        EXPECT_EQ(Shown(T::kBtnPrev), c.renders >= 2);
        EXPECT_EQ(Shown(T::kBtnNext), c.renders >= 2);
        EXPECT_EQ(Shown(T::kBtnHome), c.renders >= 2);
        EXPECT_FLOAT_EQ(menu->scrollTriggerAngle, c.window);
    }
}

TEST_F(GuiMasterTest, HomeIsDimmedAtTheFirstRenderAndClickableAfterNext) {
    Use(Experience(3, false, false));
    // The experience was swapped after the fixture's wiring, so the button is brought up to date
    // by hand before its dimmed state is read.
    gui->UpdateHomeBtnState();
    engine::CanvasGroup* home = gui->cg_menuBtnHome.get();
    ASSERT_TRUE(home);
    EXPECT_FLOAT_EQ(home->alpha(), 0.15f);
    EXPECT_FALSE(home->blocksRaycasts);
    // The loaded flag is set by hand before the step to the next render.
    vm->hasLoaded = true;
    gui->NextFPR();
    EXPECT_FLOAT_EQ(home->alpha(), 1.0f);
    EXPECT_TRUE(home->blocksRaycasts);
    // Home returns to render 0 and dims the button within the same call; the test does not ask for
    // an update again.
    gui->HomeFPR();
    EXPECT_EQ((*vm->CurrentVRE()->sgs)[0]->fprIdx, 0);
    EXPECT_FLOAT_EQ(home->alpha(), 0.15f);
}

TEST_F(GuiMasterTest, TheWelcomePanelOpensWithTheRecipeAndCloses) {
    // Pitch 20 opens the drag menu, so that opening the panel has something to close, and yaw 30
    // gives the panel a heading that differs from its starting one.
    rig->Look(30.0f, 20.0f);
    Frame();
    ASSERT_TRUE(menu->isMenuOpen);
    auto* projected = panels.welcome->GetComponent<VR_Gui_ProjectedPanel>();
    engine::CanvasGroup* group = Group(panels.welcome);
    EXPECT_EQ(group->alpha(), 0.0f) << "hidden from the first frame";

    gui->MenuConnectClicked();  // no owner: the welcome panel, not the binding panel
    EXPECT_EQ(sm->SceneState(), State::VR_PANEL_WELCOME);
    EXPECT_FALSE(menu->isMenuOpen);
    EXPECT_FALSE(menu->enabled());
    EXPECT_EQ(projected->projectionMode, VR_Gui_ProjectedPanel::ProjectionMode::CONSTANT_DRAG);
    EXPECT_FLOAT_EQ(projected->projectedOffset, 4.0f);
    EXPECT_TRUE(projected->isMenuOpen);
    // The distance is measured flat, over x and z from the head's place, so the panel's height
    // does not enter into it. It has to equal the projected offset of 4.
    const engine::Vector3 p = panels.welcome->transform().position() - engine::Vector3(0, 1.4f, 0);
    EXPECT_NEAR(glm::length(glm::vec2(p.x, p.z)), 4.0f, 1e-3f);
    EXPECT_NEAR(uitest::Heading(panels.welcome->transform()), 30.0f, 0.05f);
    EXPECT_EQ(group->alpha(), 1.0f);
    EXPECT_TRUE(group->interactable);
    EXPECT_TRUE(group->blocksRaycasts);
    EXPECT_EQ(Backdrop(), 1.0f);

    gui->CloseWelcomePanel();
    EXPECT_EQ(sm->SceneState(), State::VR_LOBBY);
    EXPECT_TRUE(menu->enabled());
    EXPECT_EQ(group->alpha(), 0.0f);
    // Checked apart from the alpha, since a group that is merely invisible could still catch the
    // pointer.
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_FALSE(projected->isMenuOpen);
    EXPECT_EQ(Backdrop(), 0.0f);
}

TEST_F(GuiMasterTest, OnlyClosingTheWelcomePanelRestartsBindingItself) {
    gui->MenuInfoClicked();
    // Returning to the lobby may start binds by itself. Closing the info panel measures that
    // share, and closing the welcome panel must then give exactly one more: if the lobby accounts
    // for 1, the welcome panel has to reach 2.
    const int beforeInfoClose = driver->binds;
    gui->PanelInfoCloseClicked();
    const int byTheLobbyState = driver->binds - beforeInfoClose;
    gui->ShowWelcomePanel(VR_Gui_ProjectedPanel::ProjectionMode::LOCKED_Y_FORWARD);
    EXPECT_FLOAT_EQ(panels.welcome->GetComponent<VR_Gui_ProjectedPanel>()->projectedOffset, 4.0f);
    const int beforeWelcomeClose = driver->binds;
    gui->CloseWelcomePanel();
    EXPECT_EQ(driver->binds - beforeWelcomeClose, byTheLobbyState + 1);
    // The distance follows from the projection mode: this mode places the panel at 1, while the
    // locked one above uses 4.
    gui->ShowWelcomePanel(VR_Gui_ProjectedPanel::ProjectionMode::NEAREST_VRE_FORWARD);
    EXPECT_FLOAT_EQ(panels.welcome->GetComponent<VR_Gui_ProjectedPanel>()->projectedOffset, 1.0f);
}

TEST_F(GuiMasterTest, ConnectOpensTheBindingPanelForADeviceWithAnOwner) {
    // The owner on the record decides which panel Connect opens. With one it is the binding panel,
    // and the welcome panel has to stay hidden.
    driver->record->owner = "owner@example.com";
    gui->MenuConnectClicked();
    EXPECT_EQ(sm->SceneState(), State::VR_PANEL_BIND);
    EXPECT_EQ(Group(panels.welcome)->alpha(), 0.0f);
    EXPECT_EQ(Backdrop(), 1.0f);
    EXPECT_FALSE(menu->enabled());
    gui->PanelBindingCloseClicked();
    EXPECT_EQ(sm->SceneState(), State::VR_LOBBY);
    EXPECT_EQ(Backdrop(), 0.0f);
    EXPECT_TRUE(menu->enabled());
}

TEST_F(GuiMasterTest, TheInfoPanelOpensStraightAheadAndItsCloseButtonClosesIt) {
    gui->MenuInfoClicked();
    EXPECT_EQ(sm->SceneState(), State::VR_PANEL_INFO);
    EXPECT_EQ(Group(panels.info)->alpha(), 1.0f);
    EXPECT_EQ(Backdrop(), 1.0f);
    // Goes through the button's click event instead of the handler, so the connection between the
    // two is tested too.
    panels.info->FindChild("Btn_Close")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(sm->SceneState(), State::VR_LOBBY);
    EXPECT_EQ(Group(panels.info)->alpha(), 0.0f);
    EXPECT_EQ(Backdrop(), 0.0f);
}

// An XR device that reports no tracked nodes. The list is cleared, so entries left in it by the
// caller do not pass for a reading.
class FixedXr : public platform::XrDevice {
public:
    void GetNodeStates(std::vector<platform::XrNodeState>& states) override { states.clear(); }
    void Recenter() override {}
};

TEST_F(GuiMasterTest, TheDebugPanelLeavesTheStateAndTheBackdropAlone) {
    FixedXr xr;
    platform::DeviceServices services;
    services.xr = &xr;
    // Declared after the device and the services it refers to. Locals are destroyed in reverse
    // order, so this scope ends while both still exist.
    platform::ScopedDeviceServices scoped(services);
    // Sets a known state, so that the checks below can tell that neither opening nor closing the
    // debug panel changes it.
    sm->SetSceneState(State::VR_LOBBY);
    auto* debug = panels.debug->GetComponent<VR_Gui_Debug>();
    // Deliberately differs from the 1 expected after opening, so the check fails if the scale is
    // not read again.
    debug->renderScale = 2.0f;
    gui->MenuDebugClicked();
    EXPECT_EQ(sm->SceneState(), State::VR_LOBBY);
    EXPECT_EQ(Backdrop(), 0.0f);
    EXPECT_FALSE(menu->enabled());
    EXPECT_EQ(debug->cg->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(debug->renderScale, 1.0f) << "Setup reads the device's scale";
    gui->PanelDebugCloseClicked();
    EXPECT_EQ(sm->SceneState(), State::VR_LOBBY);
    EXPECT_TRUE(menu->enabled());
    EXPECT_EQ(debug->cg->alpha(), 0.0f);
}

TEST_F(GuiMasterTest, LeavingViewingBeforeTheRenderLoadedKeepsTheStateButClosesTheFloorplan) {
    Use(Experience(2, true, false));
    // Writes the field directly instead of calling SetSceneState, so viewing is in place without
    // any work tied to the change of state.
    sm->sceneState = State::VRE_FPR;  // viewing, its render still loading
    // The panel is created in the scene but never handed to the master, which has to find it by
    // itself.
    auto& floorplan = engine.CreateObject("Floorplan").AddComponent<OpenFloorplan>();
    gui->DisableFPRMode();
    EXPECT_EQ(sm->SceneState(), State::VRE_FPR);
    EXPECT_FALSE(floorplan.open);
    // Opened again so that the second call has to close it as well. With the render loaded, that
    // call also returns to the lobby.
    floorplan.open = true;
    vm->hasLoaded = true;
    gui->DisableFPRMode();
    EXPECT_EQ(sm->SceneState(), State::VR_LOBBY);
    EXPECT_FALSE(floorplan.open);
}

TEST_F(GuiMasterTest, LoadVreOutOfRangeKeepsTheExperienceAndStillEntersViewing) {
    auto a = Experience(2, false, false);
    auto b = Experience(1, false, false);
    b->slug = "b";
    vm->vres = std::make_shared<viewer::VreList>(viewer::VreList{a, b});
    gui->LoadVRE(1);
    EXPECT_EQ(vm->VreIdx(), 1);
    EXPECT_EQ(sm->SceneState(), State::VRE_FPR);
    // The list has two entries, so 7 is out of range: the index keeps its earlier value of 1 and
    // the call still ends in viewing.
    gui->LoadVRE(7);
    EXPECT_EQ(vm->VreIdx(), 1);
    EXPECT_EQ(sm->SceneState(), State::VRE_FPR);
}

TEST_F(GuiMasterTest, TheLiveSessionPanelsJoinTakesTheSessionTheRecordOffers) {
    using Utils = standalone::StandaloneViewUtils;
    engine::SceneObject& lsRoot = engine.CreateObject("LsUI");
    standalone::StandaloneTemplates::AddToLobby(engine, lsRoot, viewer::Link<viewer::CameraRig>(*rig), nullptr);
    engine::SceneObject* join = lsRoot.FindChild(std::string(standalone::StandaloneTemplates::kLSSessionPanel) + "/" +
                                                standalone::StandaloneTemplates::kJoinButton);
    // An ASSERT, because the lambda below uses the pointer and a missing button must end the test
    // here.
    ASSERT_NE(join, nullptr);
    auto press = [&] { join->GetComponent<engine::Button>()->onClick.Invoke(); };

    // These fields are static and belong to no object. A code is stored first so that a press
    // which joins nothing can be seen to leave it alone.
    Utils::lsLastAutoJoinedSessionCode = "S-1";
    press();
    EXPECT_EQ(Utils::lsLastAutoJoinedSessionCode, "S-1") << "a record that offers no session joins nothing";
    EXPECT_TRUE(Utils::lsSessionCode.empty());

    // The same code as the last automatic join, on purpose: a press by hand must still join that
    // session, and it clears the remembered code.
    driver->record->session_code = "S-1";
    driver->record->ziview = "room-1";
    press();
    EXPECT_EQ(Utils::lsSessionCode, "S-1");
    EXPECT_EQ(Utils::startupState, Utils::StartupState::Livestream);
    EXPECT_EQ(Utils::lsLastAutoJoinedSessionCode, "") << "a join by hand is not an automatic one";
}

}  // namespace
}  // namespace ui
