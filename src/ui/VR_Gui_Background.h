#pragma once
// The shared dimming backdrop behind open panels, on the scene object
// "Canvas_Background". Its UI group's alpha shows (1) or hides (0) it; its
// sides (one image per child) take the colour the panels give.
#include <vector>

#include "binding/LobbyNeighbours.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {
class CanvasGroup;
class Image;
}  // namespace engine

namespace ui {

class VR_Gui_Background : public engine::Component, public binding::IBackdrop {
public:
    static constexpr const char* kObjectName = "Canvas_Background";

    std::string TypeName() const override { return "VR_Gui_Background"; }

    // The backdrop in use, looked up again after a scene change; may be none.
    static VR_Gui_Background* Instance();
    engine::CanvasGroup* MyCanvasGroup();
    void SetBackgroundColor(const engine::Color& newColor) override;
    void SetGroupAlpha(float alpha) override;

private:
    engine::Handle<engine::CanvasGroup> myCanvasGroup;
    std::vector<engine::Handle<engine::Image>> allBGSides;
};

}  // namespace ui
