#pragma once
// What leaving the viewing state closes, as the panel master finds it: the
// floorplan navigator and the text and image annotation panels, each through
// a small component on the panel's object.
#include "engine/Handle.h"
#include "ui/ViewingPanels.h"

namespace poi {

class VR_Gui_PloorplanNav;
class VR_Gui_TextAnnotation;
class VR_Gui_ImageAnnotation;

class FloorplanViewingPanel : public ui::IFloorplanPanel {
public:
    std::string TypeName() const override { return "FloorplanViewingPanel"; }
    engine::Handle<VR_Gui_PloorplanNav> nav;
    bool IsOpen() const override;
    void CloseFloorplan() override;

protected:
    void Awake() override;
};

class AnnotationViewingPanel : public ui::IAnnotationPanel {
public:
    std::string TypeName() const override { return "AnnotationViewingPanel"; }
    engine::Handle<VR_Gui_TextAnnotation> textPanel;
    engine::Handle<VR_Gui_ImageAnnotation> imagePanel;
    bool IsOpen() const override;
    void ClosePanel() override;

protected:
    void Awake() override;
};

}  // namespace poi
