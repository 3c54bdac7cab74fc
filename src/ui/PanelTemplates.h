#pragma once
// The templates of the panel framework, built in code: the dimming backdrop,
// the look-down menu with its button layouts, the name label and the load
// progress bar, and the welcome, info, debug and toast panels. Register()
// makes them known to an engine by name; BuildLobbyPanels() makes one of
// each under the UI root and Wire() gives the panel master its panels and
// the buttons their actions.
#include <vector>

#include "engine/Handle.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"

namespace engine {
class Canvas;
class Engine;
class SceneObject;
}  // namespace engine

namespace ui {

class VR_GuiMaster;

namespace PanelTemplates {

inline constexpr const char* kBackdrop = "Canvas_Background";
inline constexpr const char* kMenu = "Canvas_DragMenu";
inline constexpr const char* kWelcome = "Canvas_PanelWelcome";
inline constexpr const char* kInfo = "Canvas_PanelInfo";
inline constexpr const char* kDebug = "Canvas_PanelDebug";
inline constexpr const char* kToast = "Canvas_Toast";

// Children of the menu, by path from its root.
inline constexpr const char* kMenuLayout = "Layout";
inline constexpr const char* kLayoutLobby = "Layout/LayoutLobby";
inline constexpr const char* kLayoutFPRNav = "Layout/LayoutFPRNav";
inline constexpr const char* kLayoutVRENav = "Layout/LayoutVRENav";
inline constexpr const char* kBtnAbout = "Layout/LayoutLobby/Btn_About";
inline constexpr const char* kBtnHelp = "Layout/LayoutLobby/Btn_Help";
inline constexpr const char* kBtnConnect = "Layout/LayoutLobby/Btn_Connect";
inline constexpr const char* kBtnPrev = "Layout/LayoutFPRNav/Btn_Prev";
inline constexpr const char* kBtnHome = "Layout/LayoutFPRNav/Btn_Home";
inline constexpr const char* kBtnNext = "Layout/LayoutFPRNav/Btn_Next";
inline constexpr const char* kBtnFloorplan = "Layout/LayoutVRENav/Btn_Floorplan";
inline constexpr const char* kBtnClose = "Layout/LayoutVRENav/Btn_Close";
// The render name label: a background that widens and two text lines.
inline constexpr const char* kNameLabel = "FPRNameLabel";
inline constexpr const char* kNameLabelBackground = "FPRNameLabel/Background";
inline constexpr const char* kNameLabelVre = "FPRNameLabel/TxtVRE";
inline constexpr const char* kNameLabelFpr = "FPRNameLabel/TxtFPR";
// The load progress bar: its own group, a background and a horizontally filled slider.
inline constexpr const char* kProgressBar = "LoadProgressBar";
inline constexpr const char* kProgressBackground = "LoadProgressBar/Background";
inline constexpr const char* kProgressSlider = "LoadProgressBar/Slider";

// The icon names the toast panel knows.
inline constexpr const char* kIconControllerSleep = "controller_sleep";

// Sorting orders: the backdrop below every panel, toasts above them.
inline constexpr int kBackdropOrder = -10;
inline constexpr int kPanelOrder = 0;
inline constexpr int kToastOrder = 10;

void Register(engine::Engine& engine);

struct LobbyPanels {
    engine::Handle<engine::SceneObject> backdrop;
    engine::Handle<engine::SceneObject> menu;
    engine::Handle<engine::SceneObject> welcome;
    engine::Handle<engine::SceneObject> info;
    engine::Handle<engine::SceneObject> debug;
    engine::Handle<engine::SceneObject> toast;

    // Their canvases, for the rig's UI camera.
    std::vector<engine::Canvas*> canvases() const;
    // Gives the menu and every projected panel the rig.
    void SetRig(const viewer::Link<viewer::CameraRig>& rig) const;
};

// Registers the templates when needed and makes one of each under uiRoot.
LobbyPanels BuildLobbyPanels(engine::Engine& engine, engine::SceneObject& uiRoot);

// The panel master's panels and menu buttons, and the buttons' actions.
void Wire(VR_GuiMaster& gui, const LobbyPanels& panels);

}  // namespace PanelTemplates

}  // namespace ui
