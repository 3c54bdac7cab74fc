/*
 * Opens and closes a floorplan on a plane, places one marker per hotspot record on it, and turns a
 * marker click into a change of scene group. Opening starts an image load, whose callback places
 * the markers, shows the panel and reports the open state to the collaboration session. The
 * evaluator keeps a pool of marker objects that is hidden and refilled on each evaluation, and
 * each marker's indicator calls back into the navigator when clicked. A click fades the view out,
 * closes the floorplan while it is dark and then requests the new render. A generation counter
 * shared by open and close marks image loads that have been overtaken.
 */
#include "poi/VR_Gui_PloorplanNav.h"

#include <cmath>

#include "collab/VRCollabNetworkManager.h"
#include "content/VRE.h"
#include "device/VR_UI_CursorFade.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "poi/PoiMath.h"
#include "poi/PoiText.h"
#include "poi/PoiUi.h"
#include "poi/VR_Gui_ImageAnnotation.h"
#include "standalone/StandaloneViewGuiMaster.h"
#include "ui/VR_GuiMaster.h"
#include "viewer/VREMaster.h"

namespace poi {

// The alpha of 255 reads as fully opaque.
const engine::Color VR_FloorplanHotspotIndicator::kFocusColor{0.11764f, 0.63529f, 0.95294f, 1.0f};
const engine::Color VR_FloorplanHotspotIndicator::kOtherColor{0.74901f, 0.14509f, 0.14901f, 1.0f};

// ---- button ----

void FpHS_Button::DoStateTransition(engine::SelectionState state, bool instant) {
    engine::Button::DoStateTransition(state, instant);
    if (state == engine::SelectionState::Normal) {
        if (auto* t = txt.get()) t->color = engine::Color{0, 0, 0, 0};
        if (auto* b = imgSG.get()) b->color = colors.normalColor;
    } else if (state == engine::SelectionState::Highlighted || state == engine::SelectionState::Pressed) {
        if (auto* t = txt.get()) t->color = colors.highlightedColor;
        if (auto* b = imgSG.get()) b->color = colors.highlightedColor;
    }
}

// ---- marker ----

void VR_FloorplanHotspotIndicator::Awake() { initScale = transform().localScale(); }

// Setup repeats this lookup, so whichever of the two runs first fills the handle.
void VR_FloorplanHotspotIndicator::Start() {
    if (!fpn) fpn = engine().FindObjectOfType<VR_Gui_PloorplanNav>();
}

// Called again on the same marker whenever the evaluator reuses it for another record, so it has
// to overwrite what the previous record left.
void VR_FloorplanHotspotIndicator::Setup(const std::string& id, const std::string& label, float y, int noSG,
                                         bool isStatic) {
    myId = id;
    if (!fpn) fpn = engine().FindObjectOfType<VR_Gui_PloorplanNav>();
    if (auto* b = btn.get()) {
        // Markers are reused, so without this the listeners would pile up and one click would
        // start several loads.
        b->onClick.RemoveAllListeners();
        if (!isStatic) {
            // The click goes through a handle, so a marker that no longer exists is ignored. The
            // group id is read at click time, not captured here.
            engine::Handle<VR_FloorplanHotspotIndicator> self(*this);
            WireClick(*b, lifetime(), [self] {
                auto* me = self.get();
                if (me && me->fpn) me->fpn->LoadHotspotFPR(me->myId);
                return true;
            });
        }
    }
    if (auto* t = txtLabel.get()) t->SetText(CutLabel(label, 32));
    if (auto* t = txtSG.get()) t->SetText(std::to_string(noSG));
    // The count badge appears from two renders upward: a group with 3 shows "3", while a group
    // with 1 or an unknown group with 0 shows no badge.
    if (auto* badge = imgSG.get()) badge->gameObject().SetActive(noSG > 1);
    WireHover(gameObject());
    yOffset = y;
}

// Colours the marker and switches its view cone. The evaluator must set the marker's scale first,
// because the factor for cone and label is computed from the current local scale against
// initScale.
void VR_FloorplanHotspotIndicator::SetFocus(bool focus, bool enableUp) {
    const float k = FocusFactor(transform().localScale(), initScale);
    if (auto* cone = imgFov.get()) cone->transform().SetLocalScale({k, k, 0.5f});
    if (auto* t = txtLabel.get()) t->transform().SetLocalScale({k / 2, k / 2, 0.25f});
    if (!matfov && mrFov) matfov = mrFov->material();
    auto setNormal = [this](const engine::Color& c) {
        if (auto* b = btn.get()) b->colors.normalColor = c;
    };
    if (focus) {
        setNormal(kFocusColor);
        if (auto* cone3d = mrFov.get()) cone3d->SetEnabled(enableUp);
        if (auto* cone = imgFov.get()) {
            engine::Color c = cone->color;
            // With enableUp off the marker still turns blue and counts as focused, but its cone is
            // fully transparent.
            c.a = enableUp ? 0.3f : 0.0f;
            cone->color = c;
            if (matfov) matfov->SetColor("_Color", c);
        }
        // Asks LateUpdate to aim the cone once more.
        refreshed = false;
    } else {
        setNormal(kOtherColor);
        if (auto* cone = imgFov.get()) {
            engine::Color c = cone->color;
            c.a = 0.0f;
            cone->color = c;
            if (matfov) matfov->SetColor("_Color", c);
            // Replaces the factor-based scale set at the top, so an unfocused cone has a fixed
            // size.
            cone->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
        }
        if (auto* cone3d = mrFov.get()) cone3d->SetEnabled(false);
    }
    inFocus = focus;
}

// Aims the cone once per SetFocus(true) and does not follow the head afterwards. If the rig is not
// found, refreshed stays false and the next frame tries again.
void VR_FloorplanHotspotIndicator::LateUpdate() {
    if (!inFocus || refreshed) return;
    auto rig = viewer::Link<viewer::CameraRig>::Find(engine());
    if (!rig) return;
    const float yaw = engine::YawOf(rig->headPoseOrientation() * engine::Vec3::Forward);
    // The head yaw and the hotspot's own offset are both subtracted: a yaw of 30 with an offset of
    // 15 turns the cone to -45 degrees about z.
    if (auto* cone = imgFov.get()) cone->transform().SetLocalRotation(engine::Quat::Euler(0, 0, -yaw - yOffset));
    refreshed = true;
}

// ---- placer ----

namespace {

// The gaze ring does not fill on objects tagged "Dormant".
void TagTree(engine::SceneObject& root, const std::string& tag) {
    root.SetTag(tag);
    for (engine::SceneObject* child : root.children()) TagTree(*child, tag);
}

}  // namespace

void VR_FloorplanHotspotEvaluator::Start() {
    ReadMesh();
    while (static_cast<int>(hotspots.size()) < numInitHotspots) {
        // A failed instantiation leaves the pool size unchanged, so without the break this loop
        // would not end.
        if (!Grow()) break;
    }
}

// Copies the plane's triangles, vertices and UVs once. The flag is set only after a mesh is found,
// so a call that comes too early is simply repeated by the next EvaluateHotspots.
void VR_FloorplanHotspotEvaluator::ReadMesh() {
    if (meshRead_) return;
    auto* filter = gameObject().GetComponent<engine::MeshFilter>();
    if (!filter || !filter->sharedMesh) return;
    meshRead_ = true;
    const engine::Mesh& mesh = *filter->sharedMesh;
    tris.clear();
    for (std::uint32_t i : mesh.GetTriangles(0)) tris.push_back(static_cast<int>(i));
    verts = mesh.vertices();
    uvs = mesh.uv();
    triangleCount = static_cast<int>(tris.size() / 3);
}

// Adds one hidden marker to the pool as a child of the plane, or returns null and leaves the pool
// as it is when the prefab cannot be instantiated.
engine::SceneObject* VR_FloorplanHotspotEvaluator::Grow() {
    engine::SceneObject* marker = engine().Instantiate(hotspotPrefab, &gameObject());
    if (!marker) return nullptr;
    marker->transform().SetLocalPosition({0, 0, 0});
    marker->transform().SetLocalRotation(engine::Quat::Euler(90, 0, 180));
    marker->transform().SetLocalScale({0.05f, 0.05f, 0.25f});
    marker->SetActive(false);
    hotspots.emplace_back(marker);
    return marker;
}

engine::Vector3 VR_FloorplanHotspotEvaluator::GetBaryHitPos(const engine::Vector2& targetUV) const {
    return BaryHitPos(tris, verts, uvs, targetUV);
}

// Markers are deactivated, not destroyed, so the next evaluation can reuse them.
void VR_FloorplanHotspotEvaluator::TeardownHotspots() {
    for (auto& h : hotspots) {
        if (h) h->SetActive(false);
    }
}

// Fills marker i from record i. It may run before Start, hence its own ReadMesh call and the pool
// growth inside the loop.
void VR_FloorplanHotspotEvaluator::EvaluateHotspots(const content::VRE& vre, bool isStatic) {
    ReadMesh();
    // Hiding the whole pool first keeps surplus markers out of sight: going from 6 records to 4
    // leaves the last 2 inactive.
    TeardownHotspots();
    if (!vre.floorplans_hs) return;
    const auto records = vre.floorplans_hs;  // kept alive while markers are set up
    auto currentGroup = vre.GetCurSG();
    for (std::size_t i = 0; i < records->size(); ++i) {
        const content::Floorplan_HS hs = (*records)[i];
        while (hotspots.size() < i + 1) {
            // When the pool cannot grow, the markers placed so far stay visible and the remaining
            // records get none.
            if (!Grow()) return;
        }
        engine::SceneObject* marker = hotspots[i].get();
        if (!marker) continue;
        // The vertical coordinate is flipped for the UV lookup: posY 0.25 becomes v 0.75.
        const engine::Vector2 t{hs.posX, 1.0f - hs.posY};
        // The plane's lossy scale goes into the conversion because the engine multiplies a child's
        // local scale by it. This must come before SetFocus, which reads the resulting scale.
        marker->transform().SetLocalScale(
            LocalForWorldScale(FloorplanMarkerScale(hs.size), transform().lossyScale()));
        const engine::Vector3 p = GetBaryHitPos(t);
        // One NaN or infinite component makes the sum non-finite too, so a single test covers the
        // three. Such a marker goes to the plane's origin.
        marker->transform().SetLocalPosition(std::isfinite(p.x + p.y + p.z) ? p : engine::Vector3(0.0f));
        marker->transform().SetLocalRotation(engine::Quat::Euler(90, 0, 180));
        const std::string group = hs.dataTargetGroup.value_or("");
        auto sg = vre.GetSG(group);
        const int noSG = sg ? static_cast<int>(content::CountOf(sg->fprs)) : 0;
        auto* indicator = marker->GetComponent<VR_FloorplanHotspotIndicator>();
        if (indicator) {
            indicator->Setup(group, hs.showLabel ? hs.labelOut.value_or("") : std::string(), hs.yRotOffset, noSG,
                             isStatic);
            // The tag is written in both cases because a reused marker may still carry "Dormant"
            // from an earlier static opening.
            if (auto* b = indicator->btn.get()) TagTree(b->gameObject(), isStatic ? "Dormant" : "Untagged");
            // Without a current group no marker gets the focus.
            indicator->SetFocus(currentGroup && currentGroup->slug == group, vre.enableFpHsUp);
        }
        marker->SetActive(true);
    }
}

// ---- navigator ----

void VR_Gui_PloorplanNav::Start() {
    AnnotationPanel::Start();
    if (!matFloorplan && mrFloorplan) matFloorplan = mrFloorplan->material();
}

// Returns before touching the generation when there is no experience or it has no floorplan, so a
// load already under way stays current.
void VR_Gui_PloorplanNav::OpenFloorplan(bool isStatic) {
    if (!vreMaster) FindPartners();
    viewer::VREMaster* vm = vreMaster.get();
    auto vre = vm ? vm->CurrentVRE() : nullptr;
    if (!vre || content::CountOf(vre->floorplans) == 0) return;
    if (!matFloorplan && mrFloorplan) matFloorplan = mrFloorplan->material();
    // If this open gets number 5, a later open or close raises the counter to 6 and current()
    // turns false for this load.
    const std::uint64_t mine = ++generation_;
    engine::Handle<VR_Gui_PloorplanNav> self(*this);
    auto current = [self, mine] { return self && self->generation_ == mine; };
    engine::SceneObject* plane = mrFloorplan ? &mrFloorplan->gameObject() : nullptr;
    // Copied by value so that the callback does not depend on the experience still being there
    // when the image arrives.
    const std::string title = (*vre->floorplans)[0].name.value_or("");
    LoadPlaneImage(*this, vre->GetFloorplanSlugWithVer(0), ".fp", matFloorplan, plane, current,
                   [self, isStatic, title] {
                       auto* nav = self.get();
                       if (!nav) return;
                       nav->EvaluateHotspots(isStatic);
                       if (auto* t = nav->txtTitle.get()) t->SetText(title);
                       nav->ShowRecipe(nav->cgFloorplanPanel.get(), false);
                       if (auto* r = nav->mrFloorplan.get()) r->SetEnabled(true);
                       nav->isOpen = true;
                       collab::VRCollabNetworkManager::instance().SendFloorplanMessage(true);
                       engine::Debug::Log("FLOORPLAN OPEN CURSOR FADE OFF");
                       if (nav->cursorFade) {
                           // Stops a cursor-off still waiting from an earlier open, so that just
                           // the latest delay counts.
                           nav->StopCoroutine(nav->cursorOff_);
                           nav->cursorOff_ = nav->StartCoroutine(nav->DelayedCursorOff(1.0f));
                       }
                   });
}

engine::Routine VR_Gui_PloorplanNav::DelayedCursorOff(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // A close in the meantime keeps the fader on.
    if (isOpen) SetCursorFadeOn(false);
}

// There is no check for isOpen: a call with nothing open still turns the cursor fade on and sends
// the closed message.
void VR_Gui_PloorplanNav::CloseFloorplan() {
    // Outdates an image load still under way, which would otherwise open the panel again after
    // this close.
    ++generation_;
    StopCoroutine(cursorOff_);
    HideRecipe(cgFloorplanPanel.get());
    if (auto* r = mrFloorplan.get()) r->SetEnabled(false);
    TearDownHotspots();
    isOpen = false;
    engine::Debug::Log("FLOORPLAN OPEN CURSOR FADE ON");
    SetCursorFadeOn(true);
    collab::VRCollabNetworkManager::instance().SendFloorplanMessage(false);
}

// Looks up the current experience afresh, since time has passed between the open request and the
// end of the image load.
void VR_Gui_PloorplanNav::EvaluateHotspots(bool isStatic) {
    viewer::VREMaster* vm = vreMaster.get();
    auto vre = vm ? vm->CurrentVRE() : nullptr;
    if (auto* placer = fphsEvaluator.get(); placer && vre) placer->EvaluateHotspots(*vre, isStatic);
}

void VR_Gui_PloorplanNav::TearDownHotspots() {
    if (auto* placer = fphsEvaluator.get()) placer->TeardownHotspots();
}

void VR_Gui_PloorplanNav::LoadHotspotFPR(const std::string& id) { StartCoroutine(LoadHotspotFPRTransition(id)); }

// Takes the id by value because the coroutine outlives the call that started it, and a reference
// could dangle after the first wait.
engine::Routine VR_Gui_PloorplanNav::LoadHotspotFPRTransition(std::string id) {
    viewer::VREMaster* vm = vreMaster.get();
    if (!vm) co_return;
    if (auto* rig = vm->VR_CameraRig.get()) rig->ScreenFade(fadeOutTime, viewer::ScreenFadeMode::FadeOut, false);
    co_await engine::WaitForSeconds(fadeOutTime);
    // Closing waits until the fade-out time has passed, so the panel vanishes in the dark.
    CloseFloorplan();
    // The handle is read again because the master may have gone during the wait.
    vm = vreMaster.get();
    if (!vm) co_return;
    // While a render loads the selection changes nothing; that load fades back in.
    if (vm->isLoading) co_return;
    auto vre = vm->FindAndQueueSceneGroup(vm->CurVRESlug(), id);
    if (!vre) {
        // An unknown group must not leave the screen black.
        if (auto* rig = vm->VR_CameraRig.get()) rig->ScreenFade(fadeOutTime, viewer::ScreenFadeMode::FadeIn, true);
        co_return;
    }
    if (auto current = vm->CurrentVRE()) current->MatchLocalSGFPR();
    vm->LoadFPRCubemap(false, viewer::ViewType::FLOORPLAN_HOTSPOT);
    // One GUI is updated: the standalone one is looked for only when there is no VR_GuiMaster.
    if (auto* gui = engine().FindObjectOfType<ui::VR_GuiMaster>()) {
        gui->UpdateHomeBtnState();
    } else if (auto* stdlGui = engine().FindObjectOfType<standalone::StandaloneViewGuiMaster>()) {
        stdlGui->UpdateHomeBtnState();
    }
}

}  // namespace poi
