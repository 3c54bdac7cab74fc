#pragma once
// The standalone viewer's templates and lobby parts, built here and
// registered or added by the app's scene assembly: the loading panel with its
// spinner and status line, the panel that asks to confirm leaving a live
// session, and the lobby's live-session panel; in the lobby also the scene
// loader with the auto-join on the intent object, and the one deep-link
// wrapper of the run.
#include "engine/Engine.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"

namespace engine {
class Camera;
}

namespace standalone {

class StandaloneViewMaster;

class StandaloneTemplates {
public:
    static constexpr const char* kLoadingPanel = "Canvas_StdlLoadingPanel";
    static constexpr const char* kConfirmExitPanel = "Canvas_ConfirmSessionExit";
    static constexpr const char* kLSSessionPanel = "Canvas_LSSessionPanel";
    // The children of the confirmation panel with its two buttons.
    static constexpr const char* kConfirmButton = "Btn_Confirm";
    static constexpr const char* kCancelButton = "Btn_Cancel";
    static constexpr const char* kJoinButton = "Btn_Join";

    // Registers the templates the app instantiates; once per engine.
    static void Register(engine::Engine& engine);
    // The lobby's parts: the live-session panel under `uiRoot` (its pointer
    // rays from `uiCamera`), the scene loader and auto-join on the intent
    // object, and the deep-link wrapper unless the run has one.
    static void AddToLobby(engine::Engine& engine, engine::SceneObject& uiRoot, viewer::Link<viewer::CameraRig> rig,
                           engine::Camera* uiCamera);
    // The viewer master's menu requests: its layout switch goes to the
    // scene's layout master and its floorplan close to an open floorplan
    // panel, each found when raised.
    static void ConnectMenu(StandaloneViewMaster& master);
};

}  // namespace standalone
