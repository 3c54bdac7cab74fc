#pragma once
// The lobby's live-session panel: open while the device record offers a live
// session in collaborate mode, showing its code and room; its join button
// (bound by the scene) joins the session. It takes input only in the lobby
// state and while no tutorial, update or offline panel is open.
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class CanvasGroup;
class GraphicRaycaster;
class Text;
}
namespace viewer {
class VR_SceneMaster;
}

namespace standalone {

class VR_Gui_LSSessionPanel : public engine::Component {
public:
    static constexpr const char* kCollaborateMode = "collaborate";

    std::string TypeName() const override { return "VR_Gui_LSSessionPanel"; }

    engine::Handle<engine::CanvasGroup> cg_Panel;
    engine::Handle<engine::GraphicRaycaster> gRayLSPanel;
    engine::Handle<engine::Text> txtSessionCode;
    engine::Handle<engine::Text> txtRoomId;
    bool initialized = false;
    bool isOpen = false;
    engine::Handle<viewer::VR_SceneMaster> sceneMaster;

protected:
    void Start() override;
    void Update() override;

private:
    void Open();
    void Close();
};

}  // namespace standalone
