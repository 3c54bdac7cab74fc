#pragma once
// The recipe the four annotation panels and the floorplan share: opening
// places the panel in front of the user, closes and locks the look-down
// menu, darkens the backdrop, hides the panorama markers and shows the cursor
// at full strength; closing undoes each step.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace device {
class VR_UI_CursorFade;
}
namespace engine {
class Button;
class CanvasGroup;
class SceneObject;
}  // namespace engine
namespace viewer {
class VREMaster;
}

namespace poi {

class VR_HotspotManager;
class VR_Gui_OpenURL;

class AnnotationPanel : public engine::Component {
public:
    // ---- set on the scene object ----
    engine::Handle<engine::SceneObject> dragMenu;
    engine::Handle<engine::Button> btnClose;
    engine::Handle<device::VR_UI_CursorFade> cursorFade;
    // ---- found ----
    engine::Handle<viewer::VREMaster> vreMaster;
    engine::Handle<VR_HotspotManager> hotspotManager;

    bool isOpen = false;
    bool IsOpen() const { return isOpen; }

    // Finds what the scene left empty (also done on the first frame).
    void FindPartners();

protected:
    void Start() override { FindPartners(); }

    // Group shown and projected, menu closed and off, backdrop dark, markers hidden.
    void ShowRecipe(engine::CanvasGroup* group, bool markersOnResume);
    // Group hidden, menu on, backdrop light and hidden, markers shown.
    void HideRecipe(engine::CanvasGroup* group);
    void SetCloseShown(bool shown);
    void SetCursorFadeOn(bool on);
    static void Project(engine::CanvasGroup* group, bool open);
};

// The panels that carry a link: the confirmation panel and its hand-over.
class LinkedAnnotationPanel : public AnnotationPanel {
public:
    engine::Handle<VR_Gui_OpenURL> guiOpenURL;
    std::string curUrl;
    bool isExternalPanelOpen = false;

    virtual void SoftOpenPanel() = 0;
    virtual void SoftClosePanel() = 0;
    // Hands the link to the confirmation panel; nothing for an empty link.
    virtual void OpenURL();

protected:
    void Start() override;
    // Runs when the confirmation returns.
    virtual void OnLinkReturn();
    void CloseExternal();
};

}  // namespace poi
