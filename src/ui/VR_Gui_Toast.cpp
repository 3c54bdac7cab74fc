/*
 * Shows one toast: SetToast sets the text and icon, then FadeInOut raises the panel's alpha, holds
 * it and hands over to FadeOut. isFading stays true from the start of FadeInOut until FadeOut
 * ends, hold included, and the toaster waits on it before showing the next toast. Prepare runs
 * before the canvas group or icon table is used, whichever of Start, SetToast or a fade comes
 * first.
 */
#include "ui/VR_Gui_Toast.h"

#include <algorithm>

#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "ui/LiteralText.h"
#include "ui/VR_Gui_ProjectedPanel.h"
#include "ui/VR_Gui_Toaster.h"

namespace ui {

namespace {

// Caps at 1 when a long frame overshoots, and gives 1 for a zero fadeTime instead of dividing by
// it; 0.15 of 0.3 seconds is 0.5.
float Fraction(float elapsed, float fadeTime) { return fadeTime > 0.0f ? std::min(elapsed / fadeTime, 1.0f) : 1.0f; }

}  // namespace

void VR_Gui_Toast::Start() { Prepare(); }

// The first frame's work, done at the first need when a toast comes earlier.
void VR_Gui_Toast::Prepare() {
    if (prepared_) return;
    prepared_ = true;
    if (!cg_Panel) cg_Panel = GetComponent<engine::CanvasGroup>();
    iconsDict.clear();
    // Lists of unequal length leave iconsDict empty, so toasts appear without icons. For a
    // repeated key, emplace keeps the first icon.
    if (iconDictKey.size() != iconDictValue.size()) {
        engine::Debug::LogWarning(kMismatchWarning);
        return;
    }
    for (std::size_t i = 0; i < iconDictKey.size(); ++i) iconsDict.emplace(iconDictKey[i], iconDictValue[i]);
}

void VR_Gui_Toast::SetGroupAlpha(float alpha) {
    Prepare();
    if (auto* g = cg_Panel.get()) g->SetAlpha(alpha);
}

void VR_Gui_Toast::Update() {
    if (initialized) return;
    initialized = true;
    if (auto* projected = GetComponent<VR_Gui_ProjectedPanel>()) projected->UpdateProjection(true);
}

void VR_Gui_Toast::OnDestroy() { isDestroyed = true; }

void VR_Gui_Toast::SetToast(const BREAD& bread) { SetToast(bread.message, bread.iconName); }

void VR_Gui_Toast::SetToast(const std::string& message, const std::string& iconName) {
    Prepare();
    // The old icon goes off first, so an empty or unknown name leaves the toast with none.
    if (auto* icon = curIcon.get()) icon->SetActive(false);
    curIcon.reset();
    if (!iconName.empty()) {
        auto it = iconsDict.find(iconName);
        if (it != iconsDict.end()) {
            if (auto* icon = it->second.get()) {
                curIcon = icon;
                icon->SetActive(true);
            }
        }
    }
    ShowLiteral(txtMessage.get(), message);
}

engine::Routine VR_Gui_Toast::FadeInOut(engine::Handle<VR_Gui_Toast> panel) {
    VR_Gui_Toast* p = panel.get();
    if (!p) co_return;
    float elapsed = 0.0f;
    p->SetGroupAlpha(0.0f);
    p->isFading = true;
    while (elapsed < p->fadeTime) {
        co_await engine::WaitForEndOfFrame{};
        // The panel may be gone after a wait, so the handle is read again before p is used.
        p = panel.get();
        if (!p) co_return;
        elapsed += p->engine().frameTime().deltaTime;
        p->SetGroupAlpha(Fraction(elapsed, p->fadeTime));
    }
    // A fade of no time shows the toast at once.
    p->SetGroupAlpha(1.0f);
    co_await engine::WaitForSeconds(p->holdTime);
    p = panel.get();
    if (!p || p->destroying()) co_return;
    p->StartCoroutine(p->FadeOut(), "FadeOut");
}

engine::Routine VR_Gui_Toast::FadeOut() {
    float elapsed = 0.0f;
    SetGroupAlpha(1.0f);
    isFading = true;
    while (elapsed < fadeTime) {
        co_await engine::WaitForEndOfFrame{};
        elapsed += engine().frameTime().deltaTime;
        // Alpha falls from 1: after 0.1 of 0.3 seconds it is about 0.67.
        SetGroupAlpha(1.0f - Fraction(elapsed, fadeTime));
    }
    SetGroupAlpha(0.0f);
    isFading = false;
}

engine::Routine VR_Gui_Toast::FadeIn() {
    float elapsed = 0.0f;
    SetGroupAlpha(0.0f);
    isFading = true;
    while (elapsed < fadeTime) {
        co_await engine::WaitForEndOfFrame{};
        elapsed += engine().frameTime().deltaTime;
        SetGroupAlpha(Fraction(elapsed, fadeTime));
    }
    SetGroupAlpha(1.0f);
    isFading = false;
}

}  // namespace ui
