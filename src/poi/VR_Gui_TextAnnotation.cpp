/*
 * Fills, shows and clears the text panel, and provides two text helpers that the note panel uses
 * as well. Opening sets the texts before the layout is rebuilt and the panel shown; closing hides
 * the panel, empties it and tells the collaboration session.
 */
#include "poi/VR_Gui_TextAnnotation.h"

#include "collab/VRCollabNetworkManager.h"
#include "engine/CanvasGroup.h"
#include "engine/LayoutElement.h"
#include "engine/LayoutRebuilder.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "poi/PoiText.h"
#include "poi/PoiUi.h"
#include "poi/VR_Gui_OpenURL.h"

namespace poi {

void SetFormattedTexts(engine::Text* title, const std::string& composedTitle, engine::Text* body,
                       const std::string& bodyText) {
    if (title) title->SetText(FormatPanelText(composedTitle));
    if (body) body->SetText(FormatPanelText(bodyText));
}

// Does nothing when the component, its parent or the parent's RectTransform is missing, so callers
// can pass a handle's pointer unchecked.
void RebuildParentLayout(engine::Component* of) {
    if (!of) return;
    engine::SceneObject* parent = of->gameObject().parent();
    if (!parent) return;
    if (auto* rt = parent->GetComponent<engine::RectTransform>()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rt);
}

void VR_Gui_TextAnnotation::OpenPanel(const std::string& title, const std::string& body,
                                      const std::string& url_text, const std::string& url, bool isStatic) {
    SetFormattedTexts(txtTitle.get(), "<size=9><b>" + title + "</b></size>", txtBody.get(), body);
    // The plain title is measured, without the size and bold tags added above. The element is off
    // at 24 characters and on from 25.
    if (auto* e = layEleTitle.get()) e->SetEnabled(Utf8Length(title) > kLayoutLength);
    if (auto* e = layEleBody.get()) e->SetEnabled(Utf8Length(body) > kLayoutLength);
    curUrl = url;
    if (auto* link = vrGuiBtnLink.get()) link->Enable(url_text, url);
    RebuildParentLayout(txtTitle.get());
    ShowRecipe(cgTextPanel.get(), false);
    SetCloseShown(!isStatic);
    isOpen = true;
    SetCursorFadeOn(false);
    // A second rebuild, this time around the link button, after the link and the panel have been
    // switched on.
    RebuildParentLayout(vrGuiBtnLink.get());
}

void VR_Gui_TextAnnotation::ClosePanel() {
    CloseExternal();
    HideRecipe(cgTextPanel.get());
    isOpen = false;
    if (auto* link = vrGuiBtnLink.get()) link->Disable();
    if (auto* t = txtTitle.get()) t->SetText("");
    if (auto* t = txtBody.get()) t->SetText("");
    curUrl.clear();
    collab::VRCollabNetworkManager::instance().SendTextspotMessage("", "", false);
    SetCursorFadeOn(true);
}

// The soft pair changes just the group's visibility; isOpen, the texts and the link stay, so the
// panel can return as it was.
void VR_Gui_TextAnnotation::SoftOpenPanel() { ShowGroup(cgTextPanel.get(), true); }
void VR_Gui_TextAnnotation::SoftClosePanel() { ShowGroup(cgTextPanel.get(), false); }

}  // namespace poi
