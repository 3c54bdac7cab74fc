/*
 * Lets the floorplan navigator and the annotation panels be queried and closed through the panel
 * interfaces. Awake finds the targets on the same object unless they were assigned before, and
 * later calls treat a missing target as closed.
 */
#include "poi/PoiViewingPanels.h"

#include "poi/VR_Gui_ImageAnnotation.h"
#include "poi/VR_Gui_PloorplanNav.h"
#include "poi/VR_Gui_TextAnnotation.h"

namespace poi {

void FloorplanViewingPanel::Awake() {
    if (!nav) nav = gameObject().GetComponent<VR_Gui_PloorplanNav>();
}

bool FloorplanViewingPanel::IsOpen() const {
    const VR_Gui_PloorplanNav* n = nav.get();
    return n && n->IsOpen();
}

void FloorplanViewingPanel::CloseFloorplan() {
    if (auto* n = nav.get()) n->CloseFloorplan();
}

void AnnotationViewingPanel::Awake() {
    // The lookup runs only when neither panel was assigned; with one of them set, the other is
    // left as it is.
    if (!textPanel && !imagePanel) {
        textPanel = gameObject().GetComponent<VR_Gui_TextAnnotation>();
        imagePanel = gameObject().GetComponent<VR_Gui_ImageAnnotation>();
    }
}

bool AnnotationViewingPanel::IsOpen() const {
    if (const auto* t = textPanel.get(); t && t->IsOpen()) return true;
    const auto* i = imagePanel.get();
    return i && i->IsOpen();
}

void AnnotationViewingPanel::ClosePanel() {
    // Each panel is checked separately, so both close if both are open.
    if (auto* t = textPanel.get(); t && t->IsOpen()) t->ClosePanel();
    if (auto* i = imagePanel.get(); i && i->IsOpen()) i->ClosePanel();
}

}  // namespace poi
