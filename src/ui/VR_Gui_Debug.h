#pragma once
// The developer's panel: the eye texture resolution scale (0.5 to 3.5 in
// steps of 0.5), the display frequency (60 or 72 Hz) and the foveation level.
// The phone viewer has a resolution scale but neither a display frequency
// nor foveation to set: those stay in the panel's fields.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Button;
class CanvasGroup;
class Text;
}  // namespace engine

namespace ui {

class VR_Gui_Debug : public engine::Component {
public:
    std::string TypeName() const override { return "VR_Gui_Debug"; }

    engine::Handle<engine::CanvasGroup> cg;
    engine::Handle<engine::Text> txtRenderScale;
    engine::Handle<engine::Button> btnNeg;
    engine::Handle<engine::Button> btnPos;
    engine::Handle<engine::Button> btn60Hz;
    engine::Handle<engine::Button> btn72Hz;
    engine::Handle<engine::Button> btnFFVOff;
    engine::Handle<engine::Button> btnFFVLow;
    engine::Handle<engine::Button> btnFFVMed;
    engine::Handle<engine::Button> btnFFVHigh;
    std::int32_t ffrMode = 0;
    float renderScale = 1.0f;
    float displayFreq = 60.0f;
    float maxScale = 3.5f;
    // The foveation level last set: 0 off, 1 low, 2 medium, 3 high.
    std::int32_t foveationLevel = 0;

    void Setup();
    void RefreshUI();
    void RenderScaleIncrease();
    void RenderScaleDecrease();
    void DisplayFrequency60();
    void DisplayFrequency72();
    void ApplyChanges();
    void SetFFR(std::int32_t mode);

protected:
    void Start() override;

private:
    void ApplyScale() const;
};

}  // namespace ui
