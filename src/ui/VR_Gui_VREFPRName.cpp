/*
 * Keeps a two-line label and its background in step with the current VRE and FPR names, polled
 * every frame. With a scene master it waits until loading is done and shows the names only in the
 * VRE_FPR state, otherwise the lobby caption over an empty second line. Without one it shows the
 * names at once.
 */
#include "ui/VR_Gui_VREFPRName.h"

#include "engine/Engine.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "ui/TextCut.h"
#include "viewer/VREMaster.h"
#include "viewer/VR_SceneMaster.h"

namespace ui {

void VR_Gui_VREFPRName::Awake() {
    if (!sceneMaster) sceneMaster = engine().FindObjectOfType<viewer::VR_SceneMaster>();
    if (!vreMaster) vreMaster = engine().FindObjectOfType<viewer::VREMaster>();
    if (auto* rt = rtBackground.get()) {
        // The starting size is the base for each later width, so growth does not add up from frame
        // to frame.
        initRTWidth = rt->sizeDelta.x;
        initRTHeight = rt->sizeDelta.y;
    }
    for (engine::Text* t : {txt_vre.get(), txt_fpr.get()}) {
        if (t) t->SetSupportRichText(false);  // names from the service show as written
    }
}

std::string VR_Gui_VREFPRName::RenderLine(const std::string& fprName) {
    return EllipsizeBeyond(fprName, kRenderLineLimit);
}

// Each character beyond the limit adds 0.04: v = 32 with f = 10 gives initWidth + 0.2. The first
// name's limit of 27 counts only when that name is the longer; otherwise the second's 30 decides.
float VR_Gui_VREFPRName::WidthFor(float initWidth, std::size_t v, std::size_t f) {
    if (v > 27 && v > f) return initWidth + static_cast<float>(static_cast<int>(v) - 27) * 4.0f * 0.01f;
    if (f > 30) return initWidth + static_cast<float>(static_cast<int>(f) - 30) * 4.0f * 0.01f;
    return initWidth;
}

void VR_Gui_VREFPRName::LateUpdate() {
    viewer::VREMaster* vm = vreMaster.get();
    if (!vm) return;
    std::string first;
    std::string second;
    if (viewer::VR_SceneMaster* sm = sceneMaster.get()) {
        if (!vm->HasLoaded()) return;
        if (sm->SceneState() == device::VRSceneState::VRE_FPR) {
            first = vm->CurVREName();
            second = RenderLine(vm->CurFPRName());
        } else {
            first = kLobby;
        }
    } else {
        first = vm->CurVREName();
        second = RenderLine(vm->CurFPRName());
    }
    for (engine::Text* t : {txt_vre.get(), txt_fpr.get()}) {
        if (t && t->supportRichText()) t->SetSupportRichText(false);
    }
    // Text is set only when it differs, so an unchanged name costs just a comparison.
    if (auto* t = txt_vre.get(); t && t->text() != first) t->SetText(std::move(first));
    if (auto* t = txt_fpr.get(); t && t->text() != second) t->SetText(std::move(second));
    if (auto* rt = rtBackground.get()) {
        rt->sizeDelta = {WidthFor(initRTWidth, Utf16Length(vm->CurVREName()), Utf16Length(vm->CurFPRName())),
                         initRTHeight};
    }
}

}  // namespace ui
