#pragma once
// The video panel: a video spot's player with a title and an optional link.
// The sound arbiter reads whether it is open.
#include <string>

#include "poi/AnnotationPanel.h"
#include "viewer/AudioPartners.h"

namespace viewer {
class VideoHotspotPlayer;
}

namespace poi {

class VR_Gui_BtnLink;

class VR_Gui_VideoAnnotation : public LinkedAnnotationPanel, public viewer::VideoSpotPanelState {
public:
    static constexpr std::size_t kTitleLength = 30;
    std::string TypeName() const override { return "VR_Gui_VideoAnnotation"; }

    engine::Handle<viewer::VideoHotspotPlayer> videoHotspotPlayer;
    engine::Handle<engine::CanvasGroup> cgVideoPanel;
    engine::Handle<VR_Gui_BtnLink> vrGuiBtnLink;

    bool IsOpen() const override { return isOpen; }

    void OpenPanel(const std::string& title, const std::string& videoSource, const std::string& url_text,
                   const std::string& url, bool isStream, bool isStatic);
    void ClosePanel();
    void SoftOpenPanel() override;
    void SoftClosePanel() override;
    void OpenURL() override;

protected:
    void OnLinkReturn() override;

private:
    bool wasPlaying_ = false;
};

}  // namespace poi
