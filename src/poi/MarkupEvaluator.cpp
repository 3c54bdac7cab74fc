/*
 * Shows a render's SVG drawings and text notes as markers taken from two pools, which grow when
 * they run short. CustomUpdate notices that the catalogue has loaded and has EvaluateFPRMarkup
 * place the current render's records, while the EvaluateMarkup overloads and RemoveMarkup change
 * single markers during a live session. An inactive marker counts as free, so hiding one is what
 * returns it to its pool. A click on a note comes back through LoadTextMarkup, which fills the
 * panel from the catalogue's record. The right eye's sky layer and isMarkupActive are changed
 * together.
 */
#include "poi/MarkupEvaluator.h"

#include <cmath>

#include "content/FPRV2.h"
#include "content/RecordArray.h"
#include "content/VRE.h"
#include "engine/AspectRatioFitter.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Layers.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "content/DruxUtils.h"
#include "poi/PoiMath.h"
#include "poi/PoiUi.h"
#include "poi/SvgRaster.h"
#include "poi/VR_Gui_TextMarkup.h"
#include "standalone/StandaloneViewMaster.h"
#include "viewer/VREMaster.h"

namespace poi {

bool MarkupEvaluator::isHidden = true;

// ---- markers ----

void VR_Markup::Setup(engine::SpritePtr sprite, const content::FPRv2_Markup& markup, int layer, float screenWidth) {
    id = markup.id.value_or("");
    engine::Debug::Log("VR_MARKUP: SETUP...");
    engine::Debug::Log("VR_MARKUP: " + std::to_string(markup.aspect) + ", " + std::to_string(markup.x) + ", " +
                       std::to_string(markup.y) + ", " + std::to_string(markup.width) + ", " +
                       std::to_string(markup.height));
    const float h = screenWidth / markup.aspect;
    engine::Debug::Log("VR_MARKUP: screenHeight: " + std::to_string(h));
    if (auto* rt = rtCanvas.get()) {
        // The canvas is centred on its parent, but its depth is kept as it was.
        const engine::Vector3 p = rt->transform().localPosition();
        rt->transform().SetLocalPosition({0.0f, 0.0f, p.z});
        rt->sizeDelta = {screenWidth, h};
    }
    if (auto* fitter = aspectFitter.get()) fitter->aspectRatio = markup.aspect;
    if (auto* rt = rtMarkup.get()) {
        rt->SetAnchoredPosition({screenWidth * markup.x, -(h * markup.y)});
        rt->sizeDelta = {screenWidth * markup.width, h * markup.height};
    }
    if (auto* img = imgMarkup.get()) img->sprite = std::move(sprite);  // the previous sprite goes
    if (auto* c = canvas.get()) c->sortingOrder = layer;
}

// Clearing the id keeps a later RemoveMarkup for the old id from matching this pooled marker, and
// resetting the sprite gives up its hold on the image.
void VR_Markup::TearDown() {
    id.clear();
    if (auto* img = imgMarkup.get()) img->sprite.reset();
}

void VR_TextMarkup::Start() {
    if (!markEval) markEval = engine().FindObjectOfType<MarkupEvaluator>();
    auto rig = viewer::Link<viewer::CameraRig>::Find(engine());
    if (auto* c = gameObject().GetComponent<engine::Canvas>(); c && rig) {
        if (engine::Camera* ui = rig->UI_Camera()) c->worldCamera = ui;
    }
}

// The evaluator is looked up here as well as in Start, so the click works whichever of the two
// runs first.
void VR_TextMarkup::Setup(const std::string& id) {
    myId = id;
    if (!markEval) markEval = engine().FindObjectOfType<MarkupEvaluator>();
    // The click handler holds a handle instead of this, so a click after the component is gone
    // finds null. It reads myId at click time, so a reused marker opens the note it carries now.
    engine::Handle<VR_TextMarkup> self(*this);
    if (auto* b = btn.get()) {
        WireClick(*b, lifetime(), [self] {
            auto* me = self.get();
            if (me && me->markEval) me->markEval->LoadTextMarkup(me->myId);
            return true;
        });
    }
    WireHover(gameObject());
}

void VR_TextMarkup::TearDown() {
    myId.clear();
    if (auto* b = btn.get()) b->onClick.RemoveAllListeners();
}

// ---- evaluator ----

void MarkupEvaluator::Awake() {
    if (!vreMaster) vreMaster = engine().FindObjectOfType<viewer::VREMaster>();
    if (!VR_CameraRig) VR_CameraRig = viewer::Link<viewer::CameraRig>::Find(engine());
    stdlViewMaster = engine().FindObjectOfType<standalone::StandaloneViewMaster>();
}

void MarkupEvaluator::Start() {
    if (!textMarkupPanel) textMarkupPanel = engine().FindObjectOfType<VR_Gui_TextMarkup>();
    if (!stdlViewMaster) stdlViewMaster = engine().FindObjectOfType<standalone::StandaloneViewMaster>();
    // The pools are filled once, however often Start runs. Markers already in the vectors count
    // towards numInitSvgs.
    if (poolsMade_) return;
    poolsMade_ = true;
    while (static_cast<int>(markups.size()) < numInitSvgs) Grow(markups, markupPrefab, true);
    while (static_cast<int>(textMarkups.size()) < numInitSvgs) Grow(textMarkups, textMarkupPrefab, false);
}

// Appends one inactive marker, so the new entry's index is the pool's former size. When the prefab
// cannot be instantiated, a bare object with just the marker component stands in; its canvas,
// image and button handles are not linked, which is why Setup and TearDown test each handle before
// use.
engine::SceneObject& MarkupEvaluator::Grow(std::vector<engine::Handle<engine::SceneObject>>& pool,
                                           const std::string& prefab, bool drawing) {
    engine::SceneObject* marker = engine().Instantiate(prefab, &gameObject());
    if (!marker) {
        marker = &engine().CreateObject(drawing ? "Markup" : "TextMarkup", &gameObject());
        if (drawing) {
            marker->AddComponent<VR_Markup>();
        } else {
            marker->AddComponent<VR_TextMarkup>();
        }
    }
    marker->SetActive(false);
    pool.emplace_back(marker);
    return *marker;
}

// Without a main camera, markers are turned towards a viewer at eye height above the origin.
engine::Vector3 MarkupEvaluator::CameraPosition() const {
    if (engine::Camera* main = engine::Camera::main(engine())) return main->transform().position();
    return {0.0f, kEyeHeight, 0.0f};
}

// shouldEvaluate holds the loaded state that was last dealt with, so work is done just when
// HasLoaded differs from it.
void MarkupEvaluator::CustomUpdate() {
    if (isHidden) {
        // Forgetting the handled state while hidden makes the first step after the flag is cleared
        // evaluate a catalogue that is already loaded.
        shouldEvaluate = false;
        return;
    }
    viewer::VREMaster* vm = vreMaster.get();
    if (!vm || shouldEvaluate == vm->HasLoaded()) return;
    if (auto* stdl = stdlViewMaster.get()) {
        // Returning before shouldEvaluate is updated leaves the change pending, so it is tried
        // again on later steps until the viewer is in VRE_VIEWING.
        if (stdl->ViewState() != standalone::StandaloneViewMaster::StdlViewState::VRE_VIEWING) return;
    }
    if (vm->HasLoaded() && !vm->IsLobby()) {
        auto vre = vm->CurrentVRE();
        auto fpr = vre ? vre->GetCurFPR() : nullptr;
        EvaluateFPRMarkup(fpr ? fpr->slug : std::string());
    } else if (vm->HasLoaded()) {
        // In the lobby the markers go, but the right eye's mask and isMarkupActive stay as they
        // are.
        TearDownMarkup(false);
    }
    // When the catalogue has just become unloaded, neither branch above ran and this line is the
    // whole effect; it arms the step for the next load.
    shouldEvaluate = vm->HasLoaded();
}

// The whole culling mask is replaced, so the right eye draws the UI layer and the one sky layer
// given, and nothing else. Without a rig, an eye anchor or a camera on it, nothing changes.
void MarkupEvaluator::SetRightEyeMask(const char* skyLayer) {
    auto* rig = VR_CameraRig.get();
    engine::Transform* eye = rig ? rig->rightEyeAnchor() : nullptr;
    if (!eye) return;
    if (auto* camera = eye->gameObject().GetComponent<engine::Camera>()) {
        camera->cullingMask = engine::Layers::GetMask({"UI", skyLayer});
    }
}

engine::SpritePtr MarkupEvaluator::LoadSVG(const std::string& raw) {
    content::DruxUtils::ResetDebugLogTime();
    std::string error;
    engine::TexturePtr texture = RasterizeSvg(raw, error);
    if (!texture) {
        engine::Debug::LogWarning("MarkupEvaluator: markup SVG skipped: " + error);
        return nullptr;
    }
    content::DruxUtils::DebugLogTime("BatchLoad: ");
    return engine::Sprite::Create(std::move(texture), "Markup");
}

namespace {

// NaN and infinity are refused because they would spread into the marker's transform, and the
// aspect must be above zero because VR_Markup::Setup divides by it.
bool Finite(const content::FPRv2_Markup& m) {
    for (float v : {m.x, m.y, m.aspect, m.width, m.height, m.rotX, m.rotY}) {
        if (!std::isfinite(v)) return false;
    }
    return m.aspect > 0.0f;
}

}  // namespace

// Geometry and SVG are both checked before the marker is touched. On false an inactive marker
// therefore stays inactive and remains free for a later markup.
bool MarkupEvaluator::PlaceDrawing(engine::SceneObject& marker, const content::FPRv2_Markup& markup, int layer) {
    if (!Finite(markup)) {
        engine::Debug::LogWarning("MarkupEvaluator: markup " + markup.id.value_or("") + " skipped: bad geometry");
        return false;
    }
    engine::SpritePtr sprite = LoadSVG(markup.svg.value_or(""));
    if (!sprite) return false;
    auto* drawing = marker.GetComponent<VR_Markup>();
    if (drawing) drawing->Setup(std::move(sprite), markup, layer, kScreenWidth);
    const engine::Vector3 p = DrawingAnchor(markup.rotX, markup.rotY);
    marker.transform().SetPosition(p);
    marker.transform().SetRotation(FacingRotation(p, CameraPosition()));
    marker.SetActive(true);
    return true;
}

void MarkupEvaluator::PlaceNote(engine::SceneObject& marker, const content::FPRv2_TextMarkup& markup) {
    // Note coordinates are scaled by 0.1 and their axes swapped: a record at (10, 5, 20) stands at
    // (-2, eye height + 0.5, 1).
    const engine::Vector3 p = SpotPosition(markup.x, markup.y, markup.z, 0.1f);
    marker.transform().SetPosition(p);
    marker.transform().SetRotation(FacingRotation(p, CameraPosition()));
    marker.SetActive(true);
    if (auto* note = marker.GetComponent<VR_TextMarkup>()) note->Setup(markup.id.value_or(""));
}

// Rebuilds the markers of one render. All markers are hidden first, so those left over from a
// render with more markups do not stay visible. A render that is not found, or has no markups,
// gives the right eye its own panorama back.
void MarkupEvaluator::EvaluateFPRMarkup(const std::string& fprSlug) {
    engine::Debug::Log("Evaluate SVGS");
    for (auto& m : markups) {
        if (m) m->SetActive(false);
    }
    for (auto& m : textMarkups) {
        if (m) m->SetActive(false);
    }
    viewer::VREMaster* vm = vreMaster.get();
    auto vre = vm ? vm->CurrentVRE() : nullptr;
    auto fpr = vre && vm ? vm->FindCubemap(vre->slug, fprSlug) : nullptr;
    if (!fpr || (content::CountOf(fpr->fprMarkups) == 0 && content::CountOf(fpr->fprTextMarkups) == 0)) {
        SetRightEyeMask("RSky");
        isMarkupActive = false;
        return;
    }
    // Copies: the room may replace the arrays while markers are placed.
    const auto drawings = fpr->fprMarkups;
    const auto notes = fpr->fprTextMarkups;
    for (std::size_t i = 0; drawings && i < drawings->size(); ++i) {
        while (markups.size() < i + 1) Grow(markups, markupPrefab, true);
        // The sorting order follows the array index: the first drawing gets -200 and the fourth
        // -197. A drawing that is skipped still uses up its index.
        if (markups[i]) PlaceDrawing(*markups[i], (*drawings)[i], static_cast<int>(i) - 200);
    }
    for (std::size_t i = 0; notes && i < notes->size(); ++i) {
        while (textMarkups.size() < i + 1) Grow(textMarkups, textMarkupPrefab, false);
        if (textMarkups[i]) PlaceNote(*textMarkups[i], (*notes)[i]);
    }
    // Both eyes see the left panorama behind the markups.
    SetRightEyeMask("LSky");
    isMarkupActive = true;
}

// Goes further than the hiding in EvaluateFPRMarkup, as ids, sprites and click listeners are
// dropped too. With setCameraMask false, the mask and isMarkupActive are left for the caller to
// settle.
void MarkupEvaluator::TearDownMarkup(bool setCameraMask) {
    for (auto& m : markups) {
        if (!m) continue;
        m->SetActive(false);
        if (auto* d = m->GetComponent<VR_Markup>()) d->TearDown();
    }
    for (auto& m : textMarkups) {
        if (!m) continue;
        m->SetActive(false);
        if (auto* n = m->GetComponent<VR_TextMarkup>()) n->TearDown();
    }
    if (!setCameraMask) return;
    SetRightEyeMask("RSky");
    isMarkupActive = false;
}

// Places one live drawing in the first inactive slot. If slot 1 of three is free, it is reused
// with sorting order -199; if none is free, index still equals the pool size, which is exactly
// where Grow appends. A drawing that is refused changes neither the mask nor the flag.
void MarkupEvaluator::EvaluateMarkup(const content::FPRv2_Markup& markup) {
    std::size_t index = markups.size();
    for (std::size_t i = 0; i < markups.size(); ++i) {
        if (markups[i] && !markups[i]->activeSelf()) {
            index = i;
            break;
        }
    }
    if (index == markups.size()) Grow(markups, markupPrefab, true);
    if (!markups[index] || !PlaceDrawing(*markups[index], markup, static_cast<int>(index) - 200)) return;
    SetRightEyeMask("LSky");
    isMarkupActive = true;
}

// Picks its slot as the drawing overload does, but from the note pool.
void MarkupEvaluator::EvaluateMarkup(const content::FPRv2_TextMarkup& markup) {
    std::size_t index = textMarkups.size();
    for (std::size_t i = 0; i < textMarkups.size(); ++i) {
        if (textMarkups[i] && !textMarkups[i]->activeSelf()) {
            index = i;
            break;
        }
    }
    if (index == textMarkups.size()) Grow(textMarkups, textMarkupPrefab, false);
    if (!textMarkups[index]) return;
    PlaceNote(*textMarkups[index], markup);
    SetRightEyeMask("LSky");
    isMarkupActive = true;
}

// Both pools are searched to the end, so every marker carrying the id is cleared, be it a drawing
// or a note.
void MarkupEvaluator::RemoveMarkup(const std::string& id) {
    for (auto& m : markups) {
        auto* d = m ? m->GetComponent<VR_Markup>() : nullptr;
        if (!d || d->id != id) continue;
        m->SetActive(false);
        d->TearDown();
    }
    for (auto& m : textMarkups) {
        auto* n = m ? m->GetComponent<VR_TextMarkup>() : nullptr;
        if (!n || n->myId != id) continue;
        m->SetActive(false);
        n->TearDown();
    }
}

// The marker supplies just the id; the text comes from the current render's record, so the panel
// shows what is stored at that moment. An unknown id opens nothing, and of duplicates the first
// wins.
void MarkupEvaluator::LoadTextMarkup(const std::string& id) {
    engine::Debug::Log("LoadTextMarkup @ " + id);
    viewer::VREMaster* vm = vreMaster.get();
    auto vre = vm ? vm->CurrentVRE() : nullptr;
    auto fpr = vre ? vre->GetCurFPR() : nullptr;
    if (!fpr || !fpr->fprTextMarkups) return;
    if (!textMarkupPanel) textMarkupPanel = engine().FindObjectOfType<VR_Gui_TextMarkup>();
    for (const content::FPRv2_TextMarkup& m : *fpr->fprTextMarkups) {
        if (m.id.value_or("") != id) continue;
        // The panel is given a copy, since opening it may run code that replaces the array m
        // refers to.
        const content::FPRv2_TextMarkup note = m;
        if (auto* panel = textMarkupPanel.get()) {
            panel->OpenPanel(note.id.value_or(""), note.author.value_or(""), note.date.value_or(""),
                             note.body.value_or(""), false);
        }
        return;
    }
}

void MarkupEvaluator::CloseTextMarkup() {
    if (!textMarkupPanel) textMarkupPanel = engine().FindObjectOfType<VR_Gui_TextMarkup>();
    if (auto* panel = textMarkupPanel.get(); panel && panel->IsOpen()) panel->ClosePanel();
}

// Lets pointer rays hit or pass through the whole group on this object; without a CanvasGroup it
// has no effect.
void MarkupEvaluator::ToggleTextMarkp(bool state) {
    if (auto* group = gameObject().GetComponent<engine::CanvasGroup>()) group->blocksRaycasts = state;
}

}  // namespace poi
