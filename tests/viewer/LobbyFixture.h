/*
 * Puts together a working lobby in a test engine and leaves the driving to the tests derived from
 * LobbyTest. BuildLobby creates the objects and links them by hand without running a frame, so a
 * test can still change something before start-up; StartLobby also runs that first frame and
 * requires the state machine to have reached VR_LOBBY. From then on, tests act through the member
 * pointers, read the camera masks, and use FakeDriver to set the binding state and see which calls
 * reached the driver.
 */
#pragma once
// A lobby for the state machine's tests: the catalogue with its rig and sky
// meshes, the carousel with its tile template, "_Scripts" with the state
// machine, the panel master, a recording binding driver and the repeating
// caller, the welcome, info and binding panels, the backdrop and the menu.
#include <memory>
#include <string>
#include <vector>

#include "binding/BindingDeviceIdentifier.h"
#include "engine/CanvasGroup.h"
#include "ui/VRE_Button.h"
#include "ui/VR_GuiMaster.h"
#include "ui/VR_Gui_Background.h"
#include "ui/VR_Gui_GazeToggledDragMenu.h"
#include "ui/VR_Gui_InfoPanel.h"
#include "ui/VR_Gui_ProjectedPanel.h"
#include "ui/VR_Gui_VRESlideshow.h"
#include "ui/VR_Gui_WelcomePanel.h"
#include "viewer/BindingDriverPort.h"
#include "viewer/RepeatingEventCaller.h"
#include "viewer/VR_SceneMaster.h"
#include "viewer/ViewerFixture.h"

namespace viewertest {

// Does no binding: each request only appends its name to calls, in order of arrival. State and
// record change only when a test changes them, so a request such as InitiateBind has no result
// until the test supplies one.
class FakeDriver : public engine::Component, public viewer::BindingDriverPort {
public:
    std::vector<std::string> calls;
    binding::VRBH_State state = binding::VRBH_State::UNBOUND;
    std::shared_ptr<binding::BindingDeviceIdentifier> record = std::make_shared<binding::BindingDeviceIdentifier>();

    void StartUp() override { calls.push_back("StartUp"); }
    void InitiateBind(bool getVREsOnBound) override {
        // The argument becomes part of the text, so a test comparing strings also checks which
        // kind of bind was asked for.
        calls.push_back(getVREsOnBound ? "InitiateBind(true)" : "InitiateBind(false)");
    }
    void InitiateRebind() override { calls.push_back("InitiateRebind"); }
    void ResetBindingPanel() override { calls.push_back("ResetBindingPanel"); }
    void CheckIsCollabMode() override { calls.push_back("CheckIsCollabMode"); }
    binding::VRBH_State GetBindingState() const override { return state; }
    std::shared_ptr<binding::BindingDeviceIdentifier> GetDeviceIdentifier() const override { return record; }
    // Hands over the calls so far and leaves the list empty, so each check sees only what came in
    // since the last one.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

class LobbyTest : public ViewerTest {
protected:
    using State = viewer::VR_SceneMaster::VRSceneState;

    // Builds the lobby; its first frame is left to the test.
    void BuildLobby(viewer::VreListPtr list) {
        // Registered before the carousel is created, so the tile template is there whenever the
        // carousel asks for it. A tile is a root with a canvas group and one child carrying the
        // button, both under the names the components themselves define.
        engine.RegisterTemplate(ui::VR_Gui_VRESlideshow::kTemplateName, [](engine::SceneObject& root) {
            root.AddComponent<engine::CanvasGroup>();
            root.engine().CreateObject(ui::VRE_Button::kObjectName, &root).AddComponent<ui::VRE_Button>();
        });
        vm = &MakeCatalogue(std::move(list));
        engine.CreateObject("UI");
        carousel = &engine.CreateObject("Carousel").AddComponent<ui::VR_Gui_VRESlideshow>();
        carousel->sdkWrapper = viewer::Link<viewer::CameraRig>(rig());

        engine::SceneObject& bg = engine.CreateObject("Canvas_Background");
        bg.AddComponent<engine::CanvasGroup>().SetAlpha(0.0f);
        bg.AddComponent<ui::VR_Gui_Background>();

        menu = &engine.CreateObject("DragMenu").AddComponent<ui::VR_Gui_GazeToggledDragMenu>();
        welcome = &Panel("PanelWelcome");
        welcome->AddComponent<ui::VR_Gui_WelcomePanel>();
        info = &Panel("PanelInfo");
        info->AddComponent<ui::VR_Gui_InfoPanel>();
        // Unlike the welcome and info panels, this one gets no component of its own beyond what
        // Panel adds.
        bind = &Panel("PanelBinding");

        // The driver, the caller, the state machine and the panel master share this one object.
        engine::SceneObject& scripts = engine.CreateObject("_Scripts");
        driver = &scripts.AddComponent<FakeDriver>();
        caller = &scripts.AddComponent<viewer::RepeatingEventCaller>();
        sm = &scripts.AddComponent<viewer::VR_SceneMaster>();
        gui = &scripts.AddComponent<ui::VR_GuiMaster>();
        sm->VR_CameraRig = viewer::Link<viewer::CameraRig>(rig());
        sm->bindingHandshake = viewer::Link<viewer::BindingDriverPort>(*driver);
        // The state machine and the panel master point at each other, so both must exist before
        // either link is set.
        sm->guiMasterLink = gui;
        sm->vreMaster = vm;
        sm->repeatEventCaller = caller;
        gui->sceneMaster = sm;
        gui->dragMenu = &menu->gameObject();
        gui->panelWelcome = welcome;
        gui->cgPanelWelcome = welcome->GetComponent<engine::CanvasGroup>();
        gui->panelInfo = info;
        gui->cgPanelInfo = info->GetComponent<engine::CanvasGroup>();
        gui->panelBinding = bind;
        gui->cgPanelBinding = bind->GetComponent<engine::CanvasGroup>();
        // The callback holds a handle and not the raw pointer, so a call that comes after the
        // state machine is gone does nothing. The subscription is also tied to the state machine's
        // lifetime.
        engine::Handle<viewer::VR_SceneMaster> handle(sm);
        caller->repeatingEvent.Subscribe(sm->lifetime(), [handle] {
            if (auto* s = handle.get()) s->CheckBindings();
        });
    }
    engine::SceneObject& Panel(const char* name) {
        engine::SceneObject& panel = engine.CreateObject(name);
        // BuildLobby reads this group back with GetComponent for the panel master's links, so each
        // panel needs one.
        panel.AddComponent<engine::CanvasGroup>();
        auto& projected = panel.AddComponent<ui::VR_Gui_ProjectedPanel>();
        projected.VR_CameraRig = viewer::Link<viewer::CameraRig>(rig());
        return panel;
    }
    // Builds the lobby and runs its start-up frame.
    void StartLobby(viewer::VreListPtr list) {
        BuildLobby(std::move(list));
        // One frame has to be enough for start-up. If the assert fails it ends only this function,
        // as gtest asserts do, and the calling test runs on.
        Frame();
        ASSERT_EQ(sm->SceneState(), State::VR_LOBBY);
    }

    // The masks are read from the cameras at each call, so a test sees the value of the moment and
    // can compare before and after a change of state.
    std::uint32_t UiMask() { return rig().camera(rig().uiCamera.get()).cullingMask; }
    std::uint32_t LeftMask() { return rig().camera(rig().left.get()).cullingMask; }
    std::uint32_t RightMask() { return rig().camera(rig().right.get()).cullingMask; }
    std::uint32_t CentreMask() { return rig().camera(rig().centre.get()).cullingMask; }
    static std::uint32_t Mask(std::initializer_list<std::string_view> names) {
        // Uses the state machine's own conversion, so tests name the layers they expect and need
        // not know their bit numbers.
        return viewer::VR_SceneMaster::LayerMask(names);
    }

    // Plain pointers to objects the engine owns: null until BuildLobby has run, and not to be used
    // once a test has destroyed the object behind them.
    viewer::VREMaster* vm = nullptr;
    ui::VR_Gui_VRESlideshow* carousel = nullptr;
    ui::VR_Gui_GazeToggledDragMenu* menu = nullptr;
    engine::SceneObject* welcome = nullptr;
    engine::SceneObject* info = nullptr;
    engine::SceneObject* bind = nullptr;
    FakeDriver* driver = nullptr;
    viewer::RepeatingEventCaller* caller = nullptr;
    viewer::VR_SceneMaster* sm = nullptr;
    ui::VR_GuiMaster* gui = nullptr;
};

}  // namespace viewertest
