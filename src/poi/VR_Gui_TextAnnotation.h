#pragma once
// The text panel: a titled text with an optional link.
#include <string>

#include "poi/AnnotationPanel.h"

namespace engine {
class LayoutElement;
class Text;
}  // namespace engine

namespace poi {

class VR_Gui_BtnLink;

class VR_Gui_TextAnnotation : public LinkedAnnotationPanel {
public:
    static constexpr std::size_t kLayoutLength = 24;
    std::string TypeName() const override { return "VR_Gui_TextAnnotation"; }

    engine::Handle<engine::CanvasGroup> cgTextPanel;
    engine::Handle<engine::Text> txtTitle;
    engine::Handle<engine::Text> txtBody;
    engine::Handle<VR_Gui_BtnLink> vrGuiBtnLink;
    engine::Handle<engine::LayoutElement> layEleTitle;
    engine::Handle<engine::LayoutElement> layEleBody;

    void OpenPanel(const std::string& title, const std::string& body, const std::string& url_text,
                   const std::string& url, bool isStatic);
    void ClosePanel();
    void SoftOpenPanel() override;
    void SoftClosePanel() override;
};

// The title and body texts set and formatted, the layout elements switched
// by length, and the parent layout rebuilt. Shared with the note panel.
void SetFormattedTexts(engine::Text* title, const std::string& composedTitle, engine::Text* body,
                       const std::string& bodyText);
void RebuildParentLayout(engine::Component* of);

}  // namespace poi
