/*
 * Runs the placement cycle shared by the marker evaluators. CustomUpdate watches the catalogue's
 * loaded flag and, when it changes, places the current render's markers or clears them in the
 * lobby. Evaluate reuses pool entries by record index and leaves the content of each marker to the
 * derived class. The hide and recentre flags are static per kind, so they outlast any single
 * evaluator.
 */
#include "poi/SpotEvaluator.h"

#include "content/FPRV2.h"
#include "content/VRE.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Transform.h"
#include "poi/PoiMath.h"
#include "poi/SpotIndicator.h"
#include "standalone/StandaloneViewMaster.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"
#include "viewer/VREMaster.h"

namespace poi {

SpotEvaluator::Flags& SpotEvaluator::FlagsOf(Kind kind) {
    static std::array<Flags, 5> flags;
    return flags[static_cast<std::size_t>(kind) % flags.size()];
}

void SpotEvaluator::ResetForTests() {
    for (int k = 0; k < 5; ++k) FlagsOf(static_cast<Kind>(k)) = Flags{};
}

void PooledSpotEvaluator::Start() { Prepare(); }

void PooledSpotEvaluator::Prepare() {
    // Runs once, so a derived class may call it early and Start then does nothing more.
    if (prepared_) return;
    prepared_ = true;
    stdlViewMaster = engine().FindObjectOfType<standalone::StandaloneViewMaster>();
    while (static_cast<int>(pool.size()) < numInit) {
        // Without a template the pool cannot grow, so going on would loop forever.
        if (!MakeMarker()) break;
    }
}

engine::SceneObject* PooledSpotEvaluator::MakeMarker() {
    engine::SceneObject* marker = engine().Instantiate(markerTemplate);
    if (!marker) {
        engine::Debug::LogWarning(TypeName() + ": no marker template \"" + markerTemplate + "\"");
        return nullptr;
    }
    marker->SetActive(false);
    if (!rigLooked_) {
        // The rig is searched for once, even if none is found, to spare a scene search per marker.
        rigLooked_ = true;
        rig_ = viewer::Link<viewer::CameraRig>::Find(engine());
    }
    if (auto* canvas = marker->GetComponent<engine::Canvas>()) {
        if (viewer::CameraRig* rig = rig_.get()) {
            if (engine::Camera* ui = rig->UI_Camera()) canvas->worldCamera = ui;
        }
    }
    pool.emplace_back(marker);
    return marker;
}

engine::SceneObject& PooledSpotEvaluator::MarkerAt(std::size_t index) {
    while (pool.size() < index + 1) {
        // Every turn must add an entry, or this loop would not end when the template is missing.
        if (!MakeMarker()) {
            // A scene without a template still gets a plain object to hold the slot.
            auto& plain = engine().CreateObject("Marker");
            plain.SetActive(false);
            pool.emplace_back(&plain);
        }
    }
    return *pool[index];
}

engine::SceneObject* PooledSpotEvaluator::markerObject(std::size_t index) const {
    return index < pool.size() ? pool[index].get() : nullptr;
}

SpotIndicator* PooledSpotEvaluator::IndicatorAt(std::size_t index) const {
    engine::SceneObject* o = markerObject(index);
    return o ? o->GetComponent<SpotIndicator>() : nullptr;
}

float PooledSpotEvaluator::markerAlpha(std::size_t index) const {
    SpotIndicator* indicator = IndicatorAt(index);
    engine::CanvasGroup* group = indicator ? indicator->cg.get() : nullptr;
    return group ? group->alpha() : 0.0f;
}

engine::Vector3 PooledSpotEvaluator::CameraPosition() const {
    if (engine::Camera* main = engine::Camera::main(engine())) return main->transform().position();
    return {0.0f, kEyeHeight, 0.0f};
}

void PooledSpotEvaluator::CustomUpdate() {
    BeforeCycle();
    Flags& f = flags();
    if (f.isHidden || f.isSoftHidden) {
        TearDown();
        // Clearing the latch makes a loaded catalogue look new once the flags are lifted, so the
        // markers are placed again.
        latch = false;
        // The placement that follows hiding therefore leaves the view where it is.
        f.pendingRecenter = false;
        return;
    }
    viewer::VREMaster* vm = vreMaster.get();
    // Equal values mean nothing changed since the last handled step, so placement happens once per
    // load and not every frame.
    if (!vm || latch == vm->HasLoaded()) return;
    if (auto* stdl = stdlViewMaster.get()) {
        // Returns with the latch untouched, so the pending change is handled once the viewer
        // reaches the viewing state.
        if (stdl->ViewState() != standalone::StandaloneViewMaster::StdlViewState::VRE_VIEWING) return;
    }
    if (vm->HasLoaded() && !vm->IsLobby()) {
        auto vre = vm->CurrentVRE();
        auto fpr = vre ? vre->GetCurFPR() : nullptr;
        localID = fpr ? fpr->slug : std::string();
        BeforeCyclePlacement();
        Evaluate();
        // Placing may reach anything; the component may be gone now.
        if (destroying()) return;
    } else if (vm->HasLoaded()) {
        TearDown();
    }
    latch = vm->HasLoaded();
}

void PooledSpotEvaluator::TearDown() {
    for (auto& handle : pool) {
        engine::SceneObject* marker = handle.get();
        if (!marker) continue;
        marker->SetActive(false);
        if (auto* indicator = marker->GetComponent<SpotIndicator>()) indicator->Teardown();
    }
}

// Places at once, past the latch and the hide flags; while a flag is set, the next CustomUpdate
// takes the markers down again.
void PooledSpotEvaluator::SwitchFPR(const std::string& slug) {
    localID = slug;
    Evaluate();
}

void PooledSpotEvaluator::Evaluate() {
    // Clearing the whole pool first keeps surplus markers hidden: with five pooled and three
    // records, indices 3 and 4 stay inactive.
    TearDown();
    viewer::VREMaster* vm = vreMaster.get();
    if (!vm) return;
    auto fpr = vm->FindCubemap(vm->CurVRESlug(), localID);
    if (!fpr) return;
    const std::size_t count = RecordCount(*fpr);
    if (count == 0) return;
    Flags& f = flags();
    // A false flag skips exactly one recentre and is then set again. Renders that are not found or
    // have no records return earlier and leave it unchanged.
    if (f.pendingRecenter) {
        if (!rig_) rig_ = viewer::Link<viewer::CameraRig>::Find(engine());
        if (auto* rig = rig_.get()) rig->Recenter();
    } else {
        f.pendingRecenter = true;
    }
    // Read after the recentre, so the markers face the position the camera ends up with.
    const engine::Vector3 camera = CameraPosition();
    for (std::size_t i = 0; i < count; ++i) {
        engine::SceneObject& marker = MarkerAt(i);
        const engine::Vector3 p = RecordPoint(*fpr, i);
        marker.transform().SetPosition(p);
        marker.transform().SetRotation(FacingRotation(p, camera));
        marker.SetActive(true);
        SetupMarker(marker, *fpr, i);
    }
}

void PooledSpotEvaluator::SoftToggle(bool show, bool) {
    for (auto& handle : pool) {
        engine::SceneObject* marker = handle.get();
        if (!marker) continue;
        auto* indicator = marker->GetComponent<SpotIndicator>();
        // TearDown empties the id, so showing cannot bring back pool entries that the current
        // render does not use.
        if (indicator && !indicator->myId.empty()) marker->SetActive(show);
    }
}

}  // namespace poi
