#pragma once
// What every marker over the panorama shares: its id, UI group, button,
// label with outline, inner and outer image, the themes, the two angle fades
// and the hover flag; the label, theme and wiring of its setup; and the alpha
// that follows the fades by control type.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/EventHandlers.h"
#include "engine/Handle.h"
#include "poi/PoiUi.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

namespace poi {

class AngleFade;

class SpotIndicator : public engine::Component,
                      public engine::IPointerEnterHandler,
                      public engine::IPointerExitHandler {
public:
    std::string myId;
    engine::Handle<engine::CanvasGroup> cg;
    engine::Handle<engine::Button> btn;
    engine::Handle<engine::Text> txtLabel;
    float minAlpha = 0.1f;
    engine::Handle<TextOutline> olText;
    engine::Handle<engine::Image> imgInner;
    engine::Handle<engine::Image> imgOuter;
    std::vector<VRHotspotTheme> themes;
    engine::Handle<AngleFade> angleFade1;
    engine::Handle<AngleFade> angleFade2;
    bool isHovering = false;

    // Empties the id and drops the click listeners.
    virtual void Teardown();

    void OnPointerEnter(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;

    // The alpha step (also run every frame).
    void UpdateAlpha();

protected:
    void Start() override;
    void Update() override { UpdateAlpha(); }

    // Click, hover sound, label (cut to 32 characters) and theme look.
    void CommonSetup(const std::string& label, const std::string& theme, std::function<bool()> select);
    // The theme index the last setup chose.
    int themeIndex_ = 0;
};

// VR_HotspotAnimCallback: the triggers a marker's animations set.
class VR_HotspotAnimCallback : public engine::Component {
public:
    std::string TypeName() const override { return "VR_HotspotAnimCallback"; }
    void HSOnClick();
    void staahp();
};

}  // namespace poi
