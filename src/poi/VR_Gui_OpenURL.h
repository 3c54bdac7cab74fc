#pragma once
// The link of an annotation panel: the link button with its label and
// underline, and the confirmation panel that opens the address in the
// device's browser only after the user chose Open, then returns to the panel.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Button;
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace engine

namespace poi {

// Fills its own text with one "_" per character of the target text.
class VR_Gui_TextUnderline : public engine::Component {
public:
    static constexpr std::size_t kMaxLength = 30;
    std::string TypeName() const override { return "VR_Gui_TextUnderline"; }

    engine::Handle<engine::RectTransform> targetRecTrans;
    engine::Handle<engine::Text> targetText;
    engine::Handle<engine::RectTransform> trans;
    engine::Handle<engine::Text> text;

    void Refresh();

protected:
    void Awake() override;
    void Update() override { Refresh(); }
};

class VR_Gui_BtnLink : public engine::Component {
public:
    static constexpr std::size_t kMaxLength = 30;
    std::string TypeName() const override { return "VR_Gui_BtnLink"; }

    engine::Handle<engine::CanvasGroup> cgBtnLink;
    engine::Handle<engine::Button> btnLink;
    engine::Handle<engine::Text> txtUrl;
    engine::Handle<engine::Text> txtUrlUnderline;

    void Enable(const std::string& url_text, const std::string& url);
    void Disable();

protected:
    void Start() override;
};

class VR_Gui_OpenURL : public engine::Component {
public:
    using ReturnCleanupDelegate = std::function<void()>;
    std::string TypeName() const override { return "VR_Gui_OpenURL"; }

    engine::Handle<engine::CanvasGroup> cgPanel;
    engine::Handle<engine::Button> btnOpenURL;
    engine::Handle<engine::Button> btnCancel;
    std::string curUrl;

    void Setup(const std::string& url, ReturnCleanupDelegate del);
    void SoftOpenPanel();
    void SoftClosePanel();
    // Opens curUrl in the device's browser: absolute http and https addresses only.
    void OpenURL();
    // Hides the panel without the return.
    void Cancel() { SoftClosePanel(); }

    // An absolute http or https address with a host.
    static bool IsWebAddress(const std::string& url);

protected:
    void Start() override;
};

}  // namespace poi
