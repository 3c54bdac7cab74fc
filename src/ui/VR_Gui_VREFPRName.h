#pragma once
// The two-line label of what is shown: the experience's name and the
// render's, on a background that widens for long names; "Lobby" in the
// lobby. In the standalone viewer scene (no lobby state machine) it always
// shows the current names.
#include <cstddef>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine
namespace viewer {
class VR_SceneMaster;
class VREMaster;
}  // namespace viewer

namespace ui {

class VR_Gui_VREFPRName : public engine::Component {
public:
    static constexpr std::size_t kRenderLineLimit = 52;
    static constexpr const char* kLobby = "Lobby";

    std::string TypeName() const override { return "VR_Gui_VREFPRName"; }

    engine::Handle<engine::RectTransform> rtBackground;
    float initRTWidth = 0.0f;
    float initRTHeight = 0.0f;
    engine::Handle<engine::Text> txt_vre;
    engine::Handle<engine::Text> txt_fpr;
    engine::Handle<viewer::VR_SceneMaster> sceneMaster;
    engine::Handle<viewer::VREMaster> vreMaster;

    // The background width for names of v and f 16-bit units.
    static float WidthFor(float initWidth, std::size_t v, std::size_t f);
    static std::string RenderLine(const std::string& fprName);

protected:
    void Awake() override;
    void LateUpdate() override;
};

}  // namespace ui
