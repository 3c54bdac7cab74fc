#pragma once
// A bar that fills in steps of 0.01 per fixed step towards the download
// progress of one experience of the catalogue's list and hides once full; it
// starts again from empty when that experience's progress drops back to 0.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class CanvasGroup;
class Image;
}  // namespace engine
namespace viewer {
class VREMaster;
}

namespace ui {

class VR_Gui_VRELoadProgressBar : public engine::Component {
public:
    std::string TypeName() const override { return "VR_Gui_VRELoadProgressBar"; }

    engine::Handle<viewer::VREMaster> vreMaster;
    engine::Handle<engine::Image> imgSlider;
    engine::Handle<engine::Image> imgBackgroud;
    bool showProgess = false;
    std::int32_t vreIdx = 99;
    bool dlComplete = false;
    engine::Handle<engine::CanvasGroup> cg;

    // The level kept in single precision, as the fill steps are counted in it.
    float level() const { return level_; }

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    float level_ = 0.0f;
};

}  // namespace ui
