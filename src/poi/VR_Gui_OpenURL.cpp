/*
 * Shows an annotation's link and asks for confirmation before a browser opens. VR_Gui_BtnLink
 * displays a shortened label, VR_Gui_TextUnderline keeps a matching underline below it, and
 * VR_Gui_OpenURL holds the full address. Its Setup stores the address and connects both buttons;
 * Open goes through OpenURL, which tests the address first, and either button hides the panel and
 * then runs the caller's delegate.
 */
#include "poi/VR_Gui_OpenURL.h"

#include "binding/LobbyNeighbours.h"
#include "content/DruxUtils.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"
#include "poi/PoiText.h"
#include "poi/PoiUi.h"

namespace poi {

// ---- underline ----

void VR_Gui_TextUnderline::Awake() {
    trans = gameObject().GetComponent<engine::RectTransform>();
    text = gameObject().GetComponent<engine::Text>();
}

// Runs each frame through Update and compares lengths only, since a target changing from "abc" to
// "xyz" needs the same underline. Position and size are therefore also renewed only when the
// length changes.
void VR_Gui_TextUnderline::Refresh() {
    engine::Text* own = text.get();
    engine::Text* target = targetText.get();
    if (!own || !target) return;
    if (Utf8Length(own->text()) == Utf8Length(UnderlineFor(target->text(), kMaxLength))) return;
    if (auto* rt = trans.get(); rt && targetRecTrans) {
        const engine::Vector2 size = targetRecTrans->size();
        rt->SetAnchoredPosition({0.0f, targetRecTrans->anchoredPosition().y});
        // A target of 100 by 20 gives an underline box of 400 by 20.
        rt->sizeDelta = {size.x * 4.0f, size.y};
    }
    own->SetText(UnderlineFor(target->text(), kMaxLength));
}

// ---- link button ----

void VR_Gui_BtnLink::Start() {
    if (!cgBtnLink && btnLink) cgBtnLink = btnLink->gameObject().GetComponent<engine::CanvasGroup>();
    if (auto* t = txtUrl.get()) t->SetText("");
    if (auto* t = txtUrlUnderline.get()) t->SetText("");
}

// The label falls back to the address and is cut by characters, not bytes, so a multi-byte
// character is not split. Whether the button reacts depends on the address alone: a text without
// one is shown with no underline and takes no clicks.
void VR_Gui_BtnLink::Enable(const std::string& url_text, const std::string& url) {
    gameObject().SetActive(true);
    if (!cgBtnLink && btnLink) cgBtnLink = btnLink->gameObject().GetComponent<engine::CanvasGroup>();
    const std::string label = url_text.empty() ? url : url_text;
    if (auto* t = txtUrl.get(); t && !label.empty()) t->SetText(Utf8Prefix(label, kMaxLength));
    const bool selectable = !url.empty();
    if (auto* u = txtUrlUnderline.get()) u->gameObject().SetActive(selectable);
    if (auto* g = cgBtnLink.get()) g->blocksRaycasts = selectable;
}

void VR_Gui_BtnLink::Disable() {
    gameObject().SetActive(false);
    // Enable leaves the text alone when it has no label, so a previous one must be cleared here.
    if (auto* t = txtUrl.get()) t->SetText("");
    if (auto* t = txtUrlUnderline.get()) t->SetText("");
}

// ---- confirmation ----

void VR_Gui_OpenURL::Start() {
    if (!cgPanel) cgPanel = gameObject().GetComponent<engine::CanvasGroup>();
}

bool VR_Gui_OpenURL::IsWebAddress(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    std::size_t rest = 0;
    if (lower.rfind("http://", 0) == 0) {
        rest = 7;
    } else if (lower.rfind("https://", 0) == 0) {
        rest = 8;
    } else {
        return false;
    }
    if (rest >= url.size() || url[rest] == '/') return false;
    for (char c : url) {
        // Unsigned, so bytes of 0x80 and above are not taken for negative values and rejected as
        // control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x21 || u == 0x7F) return false;  // no blanks or control characters
    }
    return true;
}

// Replaces old listeners so that a click serves only the latest address. Both buttons share one
// delegate, which runs even if the panel is gone by then. The panel is hidden before the delegate
// runs, and Setup itself does not show it.
void VR_Gui_OpenURL::Setup(const std::string& url, ReturnCleanupDelegate del) {
    curUrl = url;
    engine::Handle<VR_Gui_OpenURL> self(*this);
    auto shared = std::make_shared<ReturnCleanupDelegate>(std::move(del));
    if (auto* open = btnOpenURL.get()) {
        open->onClick.RemoveAllListeners();
        open->onClick.AddListener(lifetime(), [self, shared] {
            if (auto* me = self.get()) {
                me->OpenURL();
                me->SoftClosePanel();
            }
            if (*shared) (*shared)();
            PlayInteractSound();
        });
    }
    if (auto* cancel = btnCancel.get()) {
        cancel->onClick.RemoveAllListeners();
        cancel->onClick.AddListener(lifetime(), [self, shared] {
            if (auto* me = self.get()) me->SoftClosePanel();
            if (*shared) (*shared)();
            PlayInteractSound();
        });
    }
}

namespace {

// Updates the first component on the group's object that implements IProjectedPanel; without one,
// nothing happens.
void ProjectGroup(engine::CanvasGroup* group, bool open) {
    if (!group) return;
    for (engine::Component* c : group->gameObject().GetComponents<engine::Component>()) {
        if (auto* projected = dynamic_cast<binding::IProjectedPanel*>(c)) {
            projected->UpdateProjection(open);
            return;
        }
    }
}

}  // namespace

void VR_Gui_OpenURL::SoftOpenPanel() {
    // Looked up here as well, because the panel may be opened before Start has run.
    if (!cgPanel) cgPanel = gameObject().GetComponent<engine::CanvasGroup>();
    ShowGroup(cgPanel.get(), true);
    ProjectGroup(cgPanel.get(), true);
}

void VR_Gui_OpenURL::SoftClosePanel() {
    if (!cgPanel) cgPanel = gameObject().GetComponent<engine::CanvasGroup>();
    ShowGroup(cgPanel.get(), false);
    ProjectGroup(cgPanel.get(), false);
}

void VR_Gui_OpenURL::OpenURL() {
    if (curUrl.empty()) return;
    // Setup stores the address unchecked and curUrl is public, so the test belongs here, right
    // before the browser call.
    if (!IsWebAddress(curUrl)) {
        engine::Debug::LogWarning("VR_Gui_OpenURL: not a web address, not opened: " + curUrl);
        return;
    }
    content::DruxUtils::OpenNativeBrowser(curUrl);
}

}  // namespace poi
