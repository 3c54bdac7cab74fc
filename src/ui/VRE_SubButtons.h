#pragma once
// The sub-buttons of a lobby tile: View opens the experience, Details opens
// the detail panel, Retry (never shown by the tile) asks for the download
// again. View and Details slide towards the viewer while pointed at.
#include "device/Neighbours.h"
#include "engine/EventHandlers.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {
class CanvasGroup;
class RectTransform;
}  // namespace engine

namespace ui {

class VRE_Button;

// The moving look shared by View and Details.
class VRE_SlidingSubButton : public device::IDwellRingTarget,
                             public engine::IPointerClickHandler,
                             public engine::IPointerEnterHandler,
                             public engine::IPointerExitHandler {
public:
    static constexpr float kPush = -200.0f;
    static constexpr float kAlphaHover = 0.8f;
    static constexpr float kAlphaRest = 0.5f;

    engine::Handle<VRE_Button> m_Button;
    bool isHovering = false;
    engine::Handle<engine::RectTransform> rectTran;
    engine::Vector3 startPos{0.0f};
    engine::Vector3 targetPos{0.0f};
    engine::Handle<engine::CanvasGroup> cg;

    VRE_Button* M_Button() const { return m_Button.get(); }

    void OnPointerEnter(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
};

class VRE_ButtonOpen : public VRE_SlidingSubButton {
public:
    std::string TypeName() const override { return "VRE_ButtonOpen"; }
    void OnPointerClick(engine::PointerEventData& eventData) override;
};

class VRE_ButtonDetails : public VRE_SlidingSubButton {
public:
    std::string TypeName() const override { return "VRE_ButtonDetails"; }
    void OnPointerClick(engine::PointerEventData& eventData) override;
};

class VRE_ButtonRetry : public device::IDwellRingTarget,
                        public engine::IPointerClickHandler,
                        public engine::IPointerEnterHandler,
                        public engine::IPointerExitHandler {
public:
    std::string TypeName() const override { return "VRE_ButtonRetry"; }
    engine::Handle<VRE_Button> m_Button;
    bool isHovering = false;
    void OnPointerClick(engine::PointerEventData& eventData) override;
    void OnPointerEnter(engine::PointerEventData&) override { isHovering = true; }
    void OnPointerExit(engine::PointerEventData&) override { isHovering = false; }
};

// Records a tile's usage event ("category" "Interaction", "label" "LobbyVRE").
void TrackLobbyEvent(const char* eventName, int index);

}  // namespace ui
