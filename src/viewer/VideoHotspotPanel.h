#pragma once
// The pause and replay controls of the video-spot panel: they show while the
// pointer rests on the playing video and hide a moment after it leaves,
// unless it moved onto one of the controls.
#include <string>

#include "engine/CanvasGroup.h"
#include "engine/Component.h"
#include "engine/EventHandlers.h"
#include "engine/Handle.h"

namespace viewer {

class VideoHotspotPlayer;
class VideoHotspotBtnPause;
class VideoHotspotBtnReplay;

class VideoHotspotPanel : public engine::Component,
                          public engine::IPointerEnterHandler,
                          public engine::IPointerExitHandler {
public:
    // How long the pointer may take from the panel onto a control.
    static constexpr double kDeactivateDelay = 0.05;

    std::string TypeName() const override { return "VideoHotspotPanel"; }

    // ---- set on the scene object ----
    engine::Handle<VideoHotspotPlayer> vsPlayer;
    engine::Handle<engine::CanvasGroup> cgPlay;
    engine::Handle<engine::CanvasGroup> cgPlaybackControl;
    engine::Handle<VideoHotspotBtnPause> btnPause;
    engine::Handle<VideoHotspotBtnReplay> btnReplay;

    bool isHovering = false;
    bool isActive = false;

    void OnPointerEnter(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;
    // Called by name, kDeactivateDelay after the pointer left the panel or a control was clicked.
    void DeactivateButton();
};

// The state and pointer handling both controls share.
class VideoHotspotBtn : public engine::Component,
                        public engine::IPointerClickHandler,
                        public engine::IPointerEnterHandler,
                        public engine::IPointerExitHandler {
public:
    engine::Handle<VideoHotspotPlayer> vsPlayer;
    engine::Handle<VideoHotspotPanel> vsPanel;
    engine::Handle<engine::CanvasGroup> cg;

    bool isHovering = false;

    void OnPointerClick(engine::PointerEventData& eventData) override;
    void OnPointerEnter(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;

protected:
    virtual void Act(VideoHotspotPlayer& player) = 0;
};

class VideoHotspotBtnPause final : public VideoHotspotBtn {
public:
    std::string TypeName() const override { return "VideoHotspotBtnPause"; }

protected:
    void Act(VideoHotspotPlayer& player) override;
};

class VideoHotspotBtnReplay final : public VideoHotspotBtn {
public:
    std::string TypeName() const override { return "VideoHotspotBtnReplay"; }

protected:
    void Act(VideoHotspotPlayer& player) override;
};

}  // namespace viewer
