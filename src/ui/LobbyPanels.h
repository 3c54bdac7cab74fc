#pragma once
// Builders of the lobby's tutorial panels, scene-group browser, render-name
// label and load progress bar. Each returns the canvases it made (their
// event camera is the rig's UI camera, set by whoever builds the rig), and
// the panel roots that carry a projected panel.
#include <vector>

#include "engine/Engine.h"

namespace engine {
class Canvas;
}

namespace ui {

class VR_Gui_GazeToggledDragMenu;

struct BuiltPanels {
    std::vector<engine::Canvas*> canvases;
    // Roots carrying a VR_Gui_ProjectedPanel.
    std::vector<engine::SceneObject*> projected;
};

// "Canvas_Tutorial1" and "Canvas_Tutorial2" under `uiRoot`, run by the
// VR_Gui_TutorialPanels on "Tutorials".
BuiltPanels BuildTutorialPanels(engine::SceneObject& uiRoot, VR_Gui_GazeToggledDragMenu* menu);

// The render-name label with the browser's button in its place, and the
// load progress bar, on the look-down menu's canvas `menuCanvas`; the browser
// "Canvas_SGBrowser" under `uiRoot`.
BuiltPanels BuildSceneGroupBrowser(engine::SceneObject& uiRoot, engine::SceneObject& menuCanvas);

}  // namespace ui
