#pragma once
// The detail panel of a lobby tile, as far as the lobby's state machine and
// the tiles use it: opening it for a tile, and closing it.
#include "device/Neighbours.h"
#include "engine/Handle.h"

namespace engine {
class CanvasGroup;
}
namespace viewer {
class VR_SceneMaster;
}

namespace ui {

class VRE_Button;
class VR_Gui_ProjectedPanel;

class VR_Gui_DetailPanel : public device::IDetailPanel {
public:
    std::string TypeName() const override { return "VR_Gui_DetailPanel"; }

    engine::Handle<viewer::VR_SceneMaster> sceneMaster;
    engine::Handle<engine::CanvasGroup> cgPanel;
    engine::Handle<VR_Gui_ProjectedPanel> projPanel;
    engine::Handle<VRE_Button> myButton;
    bool isOpen = false;

    void StartVREDetailPanel(VRE_Button& button);
    void CloseDetailPanel(bool backToLobby) override;

protected:
    void Awake() override;
};

}  // namespace ui
