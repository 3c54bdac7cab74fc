/*
 * Declares four scene components that reach one another through engine handles. SG_Panel is the
 * root of a tile: Setup gives it a content::FPRV2 record, and it holds handles to both the open
 * button and the SG_ButtonPanel. SG_ButtonPanel has its own handle to an open button, while
 * SG_ButtonOpen and SG_ButtonMenu both point to an SG_GUIMaster. The pointer handlers written
 * inline do no more than record hover in isHovering, so a visible reaction has to come from other
 * code, such as a per-frame Update.
 */
#pragma once
// The parts of the scene-group browser: one tile of a render (SG_Panel), the
// tile's grow-while-gazed look (SG_ButtonPanel), its open button
// (SG_ButtonOpen) and the button that replaces the render-name label
// (SG_ButtonMenu).
#include <memory>
#include <string>

#include "device/Neighbours.h"
#include "engine/EventHandlers.h"
#include "engine/Handle.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "ui/UiFade.h"

namespace engine {
// Forward declarations are enough because these types appear here only inside handles; a source
// file that works with the object behind a handle has to include its header.
class CanvasGroup;
class Image;
class MeshRenderer;
class RectTransform;
class Text;
}  // namespace engine
namespace content {
class FPRV2;
}

namespace ui {

class SG_GUIMaster;
class SG_ButtonOpen;

class SG_ButtonPanel : public engine::Component, public engine::IPointerEnterHandler, public engine::IPointerExitHandler {
public:
    static constexpr float kActiveWidth = 1250.0f;
    static constexpr float kActiveHeight = 880.0f;

    std::string TypeName() const override { return "SG_ButtonPanel"; }

    engine::Handle<SG_ButtonOpen> btnSGButtonOpen;
    engine::Handle<engine::Text> txtFprName;
    engine::Handle<engine::Image> imgGlow;
    engine::Handle<engine::Image> imgHighlight;
    bool isHovering = false;
    bool isActive = false;
    engine::Handle<engine::RectTransform> rectTransform;
    engine::Vector2 initRTSizeDelta{0.0f};

    void ActivateButton();
    void DeactivateButton();
    void Deactivate();
    void ActivateSelected();
    void DeactivateSelected();

    void OnPointerEnter(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // UiFade has no clock of its own: it advances when its owner calls Step with the frame time,
    // and it changes just the graphics given to Bind, at most four.
    UiFade fade_;
    bool sized_ = false;
};

class SG_Panel : public engine::Component {
public:
    std::string TypeName() const override { return "SG_Panel"; }

    engine::Handle<engine::CanvasGroup> cgPanel;
    engine::Handle<engine::Text> txtFprName;
    engine::Handle<SG_ButtonOpen> btnOpen;
    engine::Handle<SG_ButtonPanel> btnPnl;
    engine::Handle<engine::MeshRenderer> mr_Thumbnail;
    engine::MaterialPtr mat_Thumbnail;
    // Shared ownership: the record lives at least as long as this tile refers to it, even if its
    // other owners let go.
    std::shared_ptr<content::FPRV2> _fpr;

    void Setup(std::shared_ptr<content::FPRV2> fpr);
    void ActivateSelection();
    void DeactivateSelection();

protected:
    void Awake() override;
};

class SG_ButtonOpen : public device::IDwellRingTarget,
                      public engine::IPointerClickHandler,
                      public engine::IPointerEnterHandler,
                      public engine::IPointerExitHandler {
public:
    std::string TypeName() const override { return "SG_ButtonOpen"; }

    engine::Handle<SG_GUIMaster> sgGuiMaster;
    std::string fprSlug;
    std::string sgIdx;
    bool isHovering = false;
    engine::Handle<engine::RectTransform> rectTran;
    engine::Vector3 startPos{0.0f};
    engine::Vector3 targetPos{0.0f};
    engine::Handle<engine::CanvasGroup> cg;

    void OnPointerClick(engine::PointerEventData& eventData) override;
    // Stores the hover state and returns; the flag stays true until the exit event arrives or
    // other code clears it.
    void OnPointerEnter(engine::PointerEventData&) override { isHovering = true; }
    void OnPointerExit(engine::PointerEventData&) override { isHovering = false; }

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
};

class SG_ButtonMenu : public device::IDwellRingTarget,
                      public engine::IPointerClickHandler,
                      public engine::IPointerEnterHandler,
                      public engine::IPointerExitHandler {
public:
    std::string TypeName() const override { return "SG_ButtonMenu"; }

    engine::Handle<engine::Text> txtFpr;
    engine::Handle<engine::Text> txtSG;
    bool isHovering = false;
    engine::Handle<engine::CanvasGroup> cgBackground;
    // Instance fields rather than constants, so two buttons can use different alphas.
    float alphaDefault = 0.0f;
    float alphaHover = 0.4f;
    engine::Handle<SG_GUIMaster> sgGuiMaster;

    void OnPointerClick(engine::PointerEventData& eventData) override;
    void OnPointerEnter(engine::PointerEventData&) override { isHovering = true; }
    void OnPointerExit(engine::PointerEventData&) override { isHovering = false; }

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace ui
