#pragma once
// The bottom status bar: a tooltip over the controller-sleep icon while the
// pointer rests on it.
#include "engine/Component.h"
#include <vector>

#include "engine/Handle.h"

namespace engine {
class CanvasGroup;
class Text;
}

namespace ui {

class VR_Gui_BotStatusBar : public engine::Component {
public:
    std::string TypeName() const override { return "VR_Gui_BotStatusBar"; }

    engine::Handle<engine::SceneObject> toolTipRoot;
    engine::Handle<engine::SceneObject> toolTipArrowControllerSleep;
    engine::Handle<engine::Text> txtTooltip;

    void OnHover_ControllerSleep();
    void OnHoverExit();
};

// Its own UI group's alpha is the sum of the alphas of the groups it follows.
class VR_Gui_MirrorCanvasGroup : public engine::Component {
public:
    std::string TypeName() const override { return "VR_Gui_MirrorCanvasGroup"; }

    std::vector<engine::Handle<engine::CanvasGroup>> cgs;

protected:
    void Update() override;
};

}  // namespace ui
