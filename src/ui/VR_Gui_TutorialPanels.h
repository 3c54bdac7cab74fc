#pragma once
// The two tutorial panels, as far as others close them.
#include "binding/LobbyNeighbours.h"
#include "device/Neighbours.h"
#include "engine/Handle.h"

namespace engine {
class CanvasGroup;
}

namespace ui {

class VR_Gui_GazeToggledDragMenu;
class VR_Gui_ProjectedPanel;

class VR_Gui_TutorialPanels : public device::ITutorialPanels, public binding::ITutorialPanels {
public:
    enum class TutorialState { CLOSED = 0, OPEN = 1 };
    static constexpr const char* kFirstLaunchKey = "isFirstLaunch";

    std::string TypeName() const override { return "VR_Gui_TutorialPanels"; }

    engine::Handle<engine::CanvasGroup> cgPanel1;
    engine::Handle<engine::CanvasGroup> cgPanel2;
    engine::Handle<VR_Gui_ProjectedPanel> projPanel1;
    engine::Handle<VR_Gui_ProjectedPanel> projPanel2;
    engine::Handle<VR_Gui_GazeToggledDragMenu> dragMenu;
    TutorialState state = TutorialState::CLOSED;

    void CloseTutorial(bool cleanUp, bool clearFirstLaunch, bool setStateClosed) override;

protected:
    void Awake() override;
};

}  // namespace ui
