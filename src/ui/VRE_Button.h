#pragma once
// A lobby tile's component, on the tile's child "Button_Activate". It shows
// the experience at MyIndex of the catalogue's list: the thumbnail on the
// tile's plane, the company logo, and while pointed at the title with its
// status prefix, the loading text, the glow, the spinner of the experience
// being downloaded, and the View and Details sub-buttons.
#include <cstdint>
#include <memory>
#include <string>

#include "device/Neighbours.h"
#include "engine/EventHandlers.h"
#include "engine/Handle.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "ui/UiFade.h"

namespace engine {
class CanvasGroup;
class Image;
class RawImage;
class RectTransform;
class Text;
}  // namespace engine
namespace content {
class VRE;
}
namespace viewer {
class VR_SceneMaster;
class VREMaster;
}  // namespace viewer

namespace ui {

class CircularSpinner;
class VR_GuiMaster;
class VR_Gui_DetailPanel;
class VRE_ButtonOpen;
class VRE_ButtonRetry;
class VRE_ButtonDetails;

class VRE_Button : public device::ITileButton,
                   public engine::IPointerClickHandler,
                   public engine::IPointerEnterHandler,
                   public engine::IPointerExitHandler {
public:
    static constexpr const char* kObjectName = "Button_Activate";
    static constexpr float kHoverWidth = 1250.0f;
    static constexpr float kHoverHeight = 1000.0f;

    std::string TypeName() const override { return "VRE_Button"; }

    engine::Handle<engine::SceneObject> m_Parent;
    engine::Handle<viewer::VR_SceneMaster> sceneMaster;
    engine::Handle<VR_GuiMaster> guiMaster;
    engine::Handle<VR_Gui_DetailPanel> m_detailPanel;
    engine::Handle<engine::CanvasGroup> myCanvasGroup;
    engine::Handle<engine::RectTransform> myTransform;
    engine::MaterialPtr mat_Thumbnail;
    engine::Handle<engine::RawImage> m_Logo;
    engine::Handle<engine::Text> m_VREInfoText;
    engine::Handle<engine::Text> m_LoadingText;
    engine::Handle<engine::Image> m_VREGlowEffect;
    engine::Handle<VRE_ButtonOpen> m_VREButtonOpen;
    engine::Handle<VRE_ButtonRetry> m_VREButtonRetry;
    engine::Handle<VRE_ButtonDetails> m_VREButtonDetail;
    engine::Handle<CircularSpinner> spinner;
    // One tile's thumbnail step runs at a time, process-wide.
    static inline bool isLoadingThumb = false;
    bool bundledThumbPreloaded = false;
    engine::Vector2 initialTransformSize{0.0f};
    std::int32_t MyIndex = 0;
    bool isHovering = false;
    bool isActive = false;
    bool thumbsDownloaded = false;

    void InitiaizeVREButton();
    engine::Routine PopulateVREButtonThumbnail();
    void RefreshTitleText();
    void ActivateButton();
    void DeactivateButton();
    void Deactivate() override;
    void RetrySync();

    // The experience this tile shows, or none when MyIndex lies outside the list.
    std::shared_ptr<content::VRE> MyVRE() const;
    viewer::VREMaster* Catalogue() const;
    // Title, loading text and glow fade together.
    const UiFade& textFade() const { return fade_; }

    void OnPointerClick(engine::PointerEventData& eventData) override;
    void OnPointerEnter(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;

protected:
    void Update() override;

private:
    engine::Routine WaitForTitle();
    void LoadStep(const std::shared_ptr<content::VRE>& vre);
    void LoadCachedLogo(const std::shared_ptr<content::VRE>& vre);
    void LoadBundled(const std::shared_ptr<content::VRE>& vre);
    void SetSubButtonsShown(bool view, bool retry, bool details);
    // The experience at MyIndex is still the one named `slug` (the list may have been replaced).
    bool StillShows(const std::string& slug) const;

    UiFade fade_;
    std::string titleBuffer_;
};

}  // namespace ui
