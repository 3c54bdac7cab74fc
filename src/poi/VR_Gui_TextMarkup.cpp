/*
 * Shows one note at a time and switches the text markups off while it is open. Both opening and
 * closing send the note's id to the collaboration session, so the id is kept in myid from one to
 * the other.
 */
#include "poi/VR_Gui_TextMarkup.h"

#include "collab/VRCollabNetworkManager.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/LayoutElement.h"
#include "engine/Text.h"
#include "poi/MarkupEvaluator.h"
#include "poi/PoiText.h"
#include "poi/VR_Gui_TextAnnotation.h"

namespace poi {

void VR_Gui_TextMarkup::Start() {
    AnnotationPanel::Start();
    if (!markupEval) markupEval = engine().FindObjectOfType<MarkupEvaluator>();
}

void VR_Gui_TextMarkup::OpenPanel(const std::string& id, const std::string& author, const std::string& date,
                                  const std::string& body, bool isStatic) {
    myid = id;
    const std::string dateText = NoteDateText(date);
    SetFormattedTexts(txtTitle.get(), "<size=9><b>" + author + "</b> </size>" + dateText, txtBody.get(), body);
    // Author and date share the title line, so their lengths are added: 14 + 10 = 24 leaves the
    // element off, 15 + 10 turns it on.
    if (auto* e = layEleTitle.get()) e->SetEnabled(Utf8Length(author) + Utf8Length(dateText) > kLayoutLength);
    if (auto* e = layEleBody.get()) e->SetEnabled(Utf8Length(body) > kLayoutLength);
    RebuildParentLayout(txtTitle.get());
    ShowRecipe(cgTextMarkupPanel.get(), false);
    // Repeats the lookup from Start in case the evaluator was not there yet or the panel opens
    // first.
    if (!markupEval) markupEval = engine().FindObjectOfType<MarkupEvaluator>();
    if (auto* markups = markupEval.get()) markups->ToggleTextMarkp(false);
    SetCloseShown(!isStatic);
    isOpen = true;
    SetCursorFadeOn(false);
    collab::VRCollabNetworkManager::instance().SendTextMarkupMessage(id, true);
}

void VR_Gui_TextMarkup::ClosePanel() {
    HideRecipe(cgTextMarkupPanel.get());
    if (auto* markups = markupEval.get()) markups->ToggleTextMarkp(true);
    isOpen = false;
    // Must come before myid is cleared below, or the message would not say which note was closed.
    collab::VRCollabNetworkManager::instance().SendTextMarkupMessage(myid, false);
    if (auto* t = txtTitle.get()) t->SetText("");
    if (auto* t = txtBody.get()) t->SetText("");
    myid.clear();
    SetCursorFadeOn(true);
}

}  // namespace poi
