/*
 * Supplies what the pooled evaluator needs to place navigation markers, and turns the selection of
 * one into a move to another scene group. RecordCount, RecordPoint and SetupMarker read the
 * render's adjacency list, and SetupMarker passes each record on to the indicator on the marker.
 * The callback registered there leads back to LoadHotspotFPR, which queues the target group,
 * starts the cubemap load and then refreshes the home button.
 */
#include "poi/VR_HotspotEvaluator.h"

#include "content/FPRV2.h"
#include "content/VRE.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "poi/PoiMath.h"
#include "standalone/StandaloneViewGuiMaster.h"
#include "standalone/StandaloneViewMaster.h"
#include "ui/VR_GuiMaster.h"
#include "viewer/VREMaster.h"
#include "viewer/VR_SceneMaster.h"

namespace poi {

void VR_HotspotIndicator::Setup(const std::string& id, const std::string& theme, bool isGround,
                                const std::string& label) {
    myId = id;
    // SetupMarker fills hsE before calling Setup, so the scene search is only a fallback.
    engine::Handle<VR_HotspotEvaluator> evaluator = hsE ? hsE : engine().FindObjectOfType<VR_HotspotEvaluator>();
    // The callback keeps handles and resolves them at selection, so it does nothing once the
    // marker or evaluator is gone. It reads myId at that moment too, so a marker set up again uses
    // its newest id.
    engine::Handle<VR_HotspotIndicator> self(*this);
    CommonSetup(label, theme, [evaluator, self] {
        auto* e = evaluator.get();
        auto* me = self.get();
        if (e && me) e->LoadHotspotFPR(me->myId);
        return true;  // the sound plays also when the group is missing
    });
    engine::Transform* labelTransform = txtLabel ? &txtLabel->transform() : nullptr;
    if (isGround) {
        // Without a main camera the marker faces a point at eye height above the origin.
        engine::Vector3 camera{0.0f, kEyeHeight, 0.0f};
        if (auto* main = engine::Camera::main(engine())) camera = main->transform().position();
        const engine::Vector3 p = transform().position();
        transform().SetRotation(GroundRotation(p, camera));
        if (labelTransform) labelTransform->SetLocalRotation(engine::Quat::Euler(-90.0f, 0.0f, 0.0f));
        // These angles only feed the log; the rotation is already set above.
        const engine::Vector3 look = engine::Quat::EulerAngles(FacingRotation(camera, p));
        engine::Debug::Log((txtLabel ? txtLabel->text() : std::string()) + " : " + std::to_string(look.x) + ", " +
                           std::to_string(look.y) + ", " + std::to_string(look.z));
    } else if (labelTransform) {
        // Clears the tilt that an earlier ground setup may have left on the label.
        labelTransform->SetLocalRotation(engine::Quat::Identity());
    }
}

void VR_HotspotEvaluator::Awake() {
    sceneMaster = engine().FindObjectOfType<viewer::VR_SceneMaster>();
    Prepare();
}

std::size_t VR_HotspotEvaluator::RecordCount(const content::FPRV2& fpr) const {
    return content::CountOf(fpr.fprAdjData);
}

engine::Vector3 VR_HotspotEvaluator::RecordPoint(const content::FPRV2& fpr, std::size_t i) const {
    // The list is dereferenced directly, so i must be below RecordCount for the same render.
    const auto& r = (*fpr.fprAdjData)[i];
    return SpotPosition(r.overrX, r.overrY, r.overrZ, reScale);
}

void VR_HotspotEvaluator::SetupMarker(engine::SceneObject& marker, const content::FPRV2& fpr, std::size_t i) {
    const auto r = (*fpr.fprAdjData)[i];  // a copy: setup may reach the list
    if (auto* indicator = marker.GetComponent<VR_HotspotIndicator>()) {
        // Must come before Setup, which captures this evaluator in the callback.
        indicator->hsE = this;
        indicator->Setup(r.id.value_or(""), r.theme.value_or(""), r.isGround, r.label.value_or(""));
    }
}

void VR_HotspotEvaluator::BeforeCyclePlacement() {
    viewer::VREMaster* vm = vreMaster.get();
    if (vm && vm->curViewType == viewer::ViewType::SCENE_GROUP) flags().pendingRecenter = false;
}

void VR_HotspotEvaluator::LoadHotspotFPR(const std::string& id) {
    viewer::VREMaster* vm = vreMaster.get();
    if (!vm) return;
    // A selection while a render loads would point the current group at a
    // render that is not shown; it changes nothing. The render load's own flag:
    // IsLoading() also holds the lobby load's, which stays set once the lobby has shown.
    if (vm->isLoading) return;
    // A null result ends the selection before any load starts.
    auto vre = vm->FindAndQueueSceneGroup(vm->CurVRESlug(), id);
    if (!vre) return;
    if (auto current = vm->CurrentVRE()) current->MatchLocalSGFPR();
    vm->LoadFPRCubemap(true, viewer::ViewType::HOTSPOT);
    // The scene master found in Awake decides which GUI is refreshed; the standalone one is tried
    // only without it.
    if (sceneMaster) {
        if (auto* gui = engine().FindObjectOfType<ui::VR_GuiMaster>()) gui->UpdateHomeBtnState();
    } else if (stdlViewMaster || engine().FindObjectOfType<standalone::StandaloneViewMaster>()) {
        if (auto* gui = engine().FindObjectOfType<standalone::StandaloneViewGuiMaster>()) gui->UpdateHomeBtnState();
    }
}

}  // namespace poi
