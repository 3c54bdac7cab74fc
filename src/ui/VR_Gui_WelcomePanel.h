#pragma once
// The welcome panel with the pairing code, or its offline text without one.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace ui {

class VR_Gui_WelcomePanel : public engine::Component {
public:
    static constexpr const char* kOffline = "OFFLINE";

    std::string TypeName() const override { return "VR_Gui_WelcomePanel"; }

    engine::Handle<engine::RectTransform> recTrans;
    engine::Handle<engine::Text> txtTitle;
    engine::Handle<engine::Text> txtMessage1;
    engine::Handle<engine::Text> txtShortCode;
    engine::Handle<engine::Text> txtMessage2;
    engine::Handle<engine::SceneObject> imgPlugTrans;

    void UpdateUI(const std::string& shortCode);

protected:
    void Start() override;
};

}  // namespace ui
