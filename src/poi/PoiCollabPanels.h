#pragma once
// The live session's hold on the panels of points of interest: the floorplan
// navigator, the three annotation panels opened for a spot of the render
// shown, and the text-markup panel.
#include "collab/CollabPartners.h"
#include "engine/Handle.h"

namespace viewer {
class VREMaster;
}

namespace poi {

class VR_Gui_PloorplanNav;
class VR_Gui_TextAnnotation;
class VR_Gui_ImageAnnotation;
class VR_Gui_VideoAnnotation;
class VR_Gui_TextMarkup;

class PoiCollabPanels : public collab::ICollabPanels {
public:
    std::string TypeName() const override { return "PoiCollabPanels"; }

    engine::Handle<viewer::VREMaster> catalogue;
    engine::Handle<VR_Gui_PloorplanNav> floorplan;
    engine::Handle<VR_Gui_TextAnnotation> textPanel;
    engine::Handle<VR_Gui_ImageAnnotation> imagePanel;
    engine::Handle<VR_Gui_VideoAnnotation> videoPanel;
    engine::Handle<VR_Gui_TextMarkup> notePanel;

    bool FloorplanIsOpen() const override;
    void OpenFloorplan(bool isStatic) override;
    void CloseFloorplan() override;
    // The scene's scene-group browser, found by type.
    bool SceneGroupsOpen() const override;
    void SceneGroupsClosePressed() override;
    void OpenSpotPanel(const std::string& kind, const std::string& spotId) override;
    bool SpotPanelOpen(const std::string& kind) const override;
    void CloseSpotPanel(const std::string& kind) override;
    bool TextMarkupPanelOpen() const override;
    void CloseTextMarkupPanel() override;
};

}  // namespace poi
