/*
 * Declares the note panel, which reuses the text helpers of the text panel but has no link.
 */
#pragma once
// The note panel of a text markup: author, date and body.
#include <string>

#include "poi/AnnotationPanel.h"

namespace engine {
class LayoutElement;
class Text;
}  // namespace engine

namespace poi {

class MarkupEvaluator;

class VR_Gui_TextMarkup : public AnnotationPanel {
public:
    // Longest text, in characters, that leaves a layout element disabled.
    static constexpr std::size_t kLayoutLength = 24;
    std::string TypeName() const override { return "VR_Gui_TextMarkup"; }

    engine::Handle<engine::CanvasGroup> cgTextMarkupPanel;
    engine::Handle<engine::Text> txtTitle;
    engine::Handle<engine::Text> txtBody;
    engine::Handle<engine::LayoutElement> layEleTitle;
    engine::Handle<engine::LayoutElement> layEleBody;
    // Looked up in Start and again in OpenPanel while empty; ClosePanel uses it as it is.
    engine::Handle<MarkupEvaluator> markupEval;
    // Id of the open note, empty after a close.
    std::string myid;

    void OpenPanel(const std::string& id, const std::string& author, const std::string& date,
                   const std::string& body, bool isStatic);
    void ClosePanel();

protected:
    void Start() override;
};

}  // namespace poi
