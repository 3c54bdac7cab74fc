/*
 * Runs the scene-group browser, which shows the renders of the current group as pages of tiles.
 * Update() watches the loader and, after each load, picks the group and decides whether the name
 * label or the browser button is seen. SetupPanels() opens the browser on the page of the viewed
 * render, and ClosePressed() undoes what opening did to the menu, backdrop and hotspots. Page
 * changes go through UpdatePagination() and then RefreshUI(), in that order, because the second
 * reads the page numbers set by the first. Choosing a tile ends in LoadFPR(), which fades out,
 * closes the browser and starts the load.
 */
#include "ui/SG_GUIMaster.h"

#include <string>

#include "content/SceneGroup.h"
#include "content/VRE.h"
#include "device/VR_UI_CursorFade.h"
#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Text.h"
#include "poi/VR_HotspotManager.h"
#include "standalone/StandaloneViewGuiMaster.h"
#include "ui/SG_Panel.h"
#include "ui/TextCut.h"
#include "ui/VR_GuiMaster.h"
#include "ui/VR_Gui_Background.h"
#include "ui/VR_Gui_GazeToggledDragMenu.h"
#include "ui/VR_Gui_ProjectedPanel.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"
#include "viewer/VREMaster.h"

namespace ui {

namespace {

// The object stays active, so alpha alone would leave an invisible button that still catches
// pointer rays; both are switched together.
void ShowButtonGroup(engine::CanvasGroup* group, bool shown) {
    if (!group) return;
    group->SetAlpha(shown ? 1.0f : 0.0f);
    group->blocksRaycasts = shown;
}

}  // namespace

void SG_GUIMaster::Awake() {
    // Only empty fields are searched for, so a reference that was assigned beforehand is kept.
    if (!vreMaster) vreMaster = engine().FindObjectOfType<viewer::VREMaster>();
    if (!hotspotManager) hotspotManager = engine().FindObjectOfType<poi::VR_HotspotManager>();
    if (!cgRoot) cgRoot = engine().FindObjectOfType<engine::CanvasGroup>();
}

void SG_GUIMaster::Start() {
    if (!cursorFade) cursorFade = engine().FindObjectOfType<device::VR_UI_CursorFade>(true);
    TearDown();
}

void SG_GUIMaster::Swap2FPRText() {
    if (auto* g = cgFprName.get()) g->SetAlpha(1.0f);
    if (auto* g = cgSGButton.get()) {
        g->SetAlpha(0.0f);
        g->blocksRaycasts = false;
    }
}

void SG_GUIMaster::Swap2SGButton() {
    if (auto* g = cgFprName.get()) g->SetAlpha(0.0f);
    if (auto* g = cgSGButton.get()) {
        g->SetAlpha(1.0f);
        g->blocksRaycasts = true;
    }
}

void SG_GUIMaster::Update() {
    if (isHidden) {
        Swap2FPRText();
        // Forgetting the handled load makes Update() choose between label and button afresh once
        // isHidden is cleared.
        shouldEvaluate = false;
        return;
    }
    viewer::VREMaster* vm = vreMaster.get();
    // shouldEvaluate holds the loaded state last dealt with, so the code below runs only when that
    // state changes: once when a load finishes and once when the next one begins.
    if (!vm || vm->HasLoaded() == shouldEvaluate) return;
    if (vm->vres && !vm->vres->empty() && vm->HasLoaded()) {
        auto vre = vm->CurrentVRE();
        sg = vre ? vre->GetCurSG() : nullptr;
        if (vm->IsLobby() || !sg) {
            // The button appears only outside the lobby and for a group of two or more renders.
            // With fewer there is nothing to browse, and the label stays.
            Swap2FPRText();
        } else if (sg->FprCount() >= 2) {
            curFprIdx = sg->fprIdx;
            Swap2SGButton();
        } else {
            Swap2FPRText();
        }
    }
    shouldEvaluate = vm->HasLoaded();
}

void SG_GUIMaster::SetMenuEnabled(bool enabled) {
    engine::SceneObject* holder = dragMenu.get();
    auto* menu = holder ? holder->GetComponent<VR_Gui_GazeToggledDragMenu>() : nullptr;
    if (!menu) return;
    if (!enabled) menu->CloseMenu();
    menu->SetEnabled(enabled);
}

void SG_GUIMaster::SetupPanels() {
    if (cgRoot) {
        if (auto* projected = cgRoot->GetComponent<VR_Gui_ProjectedPanel>()) projected->UpdateProjection(true);
    }
    // A page of -1 selects the page holding the viewed render. This has to precede RefreshUI(),
    // which fills the tiles from curPage.
    UpdatePagination(-1);
    if (auto* root = cgRoot.get()) {
        root->SetAlpha(1.0f);
        root->blocksRaycasts = true;
    }
    for (auto& p : panels) {
        if (auto* panel = p.get()) panel->gameObject().SetActive(true);
    }
    RefreshUI();
    SetMenuEnabled(false);
    if (auto* bg = VR_Gui_Background::Instance()) {
        // Darker than the 0.4 the backdrop is built with; ClosePressed() puts that value back.
        bg->SetBackgroundColor(engine::Color{0.0f, 0.0f, 0.0f, 0.85f});
        bg->SetGroupAlpha(1.0f);
    }
    if (auto* markers = hotspotManager.get()) markers->SoftToggleHotspots(false, false);
    isOpen_ = true;
    if (auto* fade = cursorFade.get()) fade->CallDelayedDisable(1.0f);
}

// Hides only the browser itself. Start() can therefore call it before anything was opened without
// touching the menu, backdrop or hotspots.
void SG_GUIMaster::TearDown() {
    if (auto* root = cgRoot.get()) {
        root->SetAlpha(0.0f);
        root->blocksRaycasts = false;
    }
    for (auto& p : panels) {
        if (auto* panel = p.get()) panel->gameObject().SetActive(false);
    }
}

void SG_GUIMaster::ClosePressed() {
    TearDown();
    SetMenuEnabled(true);
    if (auto* bg = VR_Gui_Background::Instance()) {
        bg->SetGroupAlpha(0.0f);
        bg->SetBackgroundColor(engine::Color{0.0f, 0.0f, 0.0f, 0.4f});
    }
    if (auto* markers = hotspotManager.get()) markers->SoftToggleHotspots(true, false);
    isOpen_ = false;
    if (auto* fade = cursorFade.get()) fade->SetEnabled(true);
}

std::int32_t SG_GUIMaster::PageOfCurrent() const {
    // Whole-number form of the page that holds the viewed render, right for any page size.
    if (curFprIdx < 0 || pageSize < 1) return 1;
    // With three tiles to a page, index 7 gives 7 / 3 + 1 = 3.
    return curFprIdx / pageSize + 1;
}

void SG_GUIMaster::UpdatePagination(std::int32_t page) {
    if (page <= 0) page = PageOfCurrent();
    curPage = page;
    maxFprs = sg ? sg->FprCount() : 0;
    const std::int32_t p = pageSize < 1 ? 1 : pageSize;
    // Rounds up: at three to a page, 7 renders give 9 / 3 = 3 pages and 6 give 8 / 3 = 2. Without
    // a group the count is 0, and NextPage() then does nothing.
    maxPages = (maxFprs + p - 1) / p;
    if (auto* t = txtPagination.get()) {
        t->SetText("Page " + std::to_string(curPage) + " of " + std::to_string(maxPages));
    }
}

void SG_GUIMaster::PrevPage() {
    if (curPage - 1 >= 1) --curPage;
    else return;
    UpdatePagination(curPage);
    RefreshUI();
    engine::Debug::Log("SG_GUIMaster: PrevPage");
}

void SG_GUIMaster::NextPage() {
    if (curPage + 1 <= maxPages) ++curPage;
    else return;
    UpdatePagination(curPage);
    RefreshUI();
    engine::Debug::Log("SG_GUIMaster: NextPage");
}

void SG_GUIMaster::RefreshUI() {
    ShowButtonGroup(cgBtnPrevPage.get(), curPage > 1);
    ShowButtonGroup(cgBtnNextPage.get(), maxPages > 1 && curPage < maxPages);
    viewer::VREMaster* vm = vreMaster.get();
    for (std::size_t k = 0; k < 3 && k < panels.size(); ++k) {
        SG_Panel* panel = panels[k].get();
        if (!panel) continue;
        // On page 2 the tiles take positions 3, 4 and 5. A position beyond the end leaves fpr
        // null, and Setup() then blanks that tile.
        const std::int64_t position = 3 * static_cast<std::int64_t>(curPage) - 3 + static_cast<std::int64_t>(k);
        std::shared_ptr<content::FPRV2> fpr;
        if (sg && sg->fprs && position >= 0 && position < static_cast<std::int64_t>(sg->fprs->size())) {
            const auto& member = (*sg->fprs)[static_cast<std::size_t>(position)];
            if (member && vm && vm->vres) {
                // The group's member serves only for its slug. The render shown is the first one
                // found under that slug in the loaded VREs, and the tile stays blank if there is
                // none.
                for (const auto& vre : *vm->vres) {
                    if (!vre) continue;
                    if (auto found = vre->GetFPRWithSlug(member->slug)) {
                        fpr = std::move(found);
                        break;
                    }
                }
            }
        }
        panel->Setup(std::move(fpr));
    }
    HighlightCurrent();
    if (auto* t = txtCanvasGroupName.get()) t->SetText(sg ? EllipsizeFrom(sg->name, kGroupNameLimit) : std::string());
}

void SG_GUIMaster::HighlightCurrent() {
    const std::int32_t p = pageSize < 1 ? 1 : pageSize;
    engine::Debug::Log("HighlightCurrent: " + std::to_string(curFprIdx) + " | " + std::to_string(curFprIdx / p) +
                       " : " + std::to_string(curFprIdx % p));
    for (auto& h : panels) {
        if (auto* panel = h.get()) panel->DeactivateSelection();
    }
    // All marks are cleared before this test, so a page without the viewed render shows none.
    // Index 7 is marked in slot 7 % 3 = 1 while page 3 is open.
    if (curFprIdx < 0 || PageOfCurrent() != curPage) return;
    const std::size_t slot = static_cast<std::size_t>(curFprIdx % p);
    if (slot < panels.size()) {
        if (auto* panel = panels[slot].get()) panel->ActivateSelection();
    }
}

void SG_GUIMaster::LoadFPR(const std::string& fprSlug) { StartCoroutine(LoadFPRTransition(fprSlug), "LoadFPRTransition"); }

// The slug is taken by value because the coroutine continues after LoadFPR() has returned, when a
// reference to the caller's string might no longer hold.
engine::Routine SG_GUIMaster::LoadFPRTransition(std::string fprSlug) {
    auto rig = viewer::Link<viewer::CameraRig>::Find(engine());
    if (auto* r = rig.get()) r->ScreenFade(fadeOutTime, viewer::ScreenFadeMode::FadeOut, false);
    co_await engine::WaitForSeconds(fadeOutTime);
    // Closing waits until the fade-out time has passed, so the browser does not vanish in plain
    // view.
    ClosePressed();
    viewer::VREMaster* vm = vreMaster.get();
    if (vm && sg) {
        vm->FindAndQueueCubemap(sg->vre_slug, fprSlug, true);
        vm->LoadFPRCubemap(false, viewer::ViewType::SCENE_GROUP);
    }
    if (auto* gui = engine().FindObjectOfType<VR_GuiMaster>()) gui->UpdateHomeBtnState();
    if (auto* gui = engine().FindObjectOfType<standalone::StandaloneViewGuiMaster>()) gui->UpdateHomeBtnState();
}

}  // namespace ui
