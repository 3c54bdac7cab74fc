/*
 * Adapts the viewer master to the interface a live session calls. Queries read through the master
 * handle, and the slug and hotspot queries go on through its vreMaster; a missing link gives an
 * empty or false answer, and commands without a master do nothing. No answer is cached, so each
 * call reflects the master's current state.
 */
#include "standalone/ViewerCollabHost.h"

#include <cmath>

#include "binding/BindingDeviceIdentifier.h"
#include "content/FPRV2.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Transform.h"
#include "standalone/StandaloneViewMaster.h"
#include "viewer/VREMaster.h"

namespace standalone {

using State = StandaloneViewMaster::StdlViewState;

void ViewerCollabHost::Awake() {
    if (!master) master = gameObject().GetComponent<StandaloneViewMaster>();
}

collab::CollabDeviceFacts ViewerCollabHost::DeviceFacts() const {
    const StandaloneViewMaster* m = master.get();
    auto record = m ? m->GetDeviceIdentifier() : nullptr;
    if (!record) return {};
    // Filled by position, so the order must match the members of CollabDeviceFacts.
    return {record->longCode, record->name, record->ls_display_name, record->owner_full_name, record->lowBatteryThres};
}

std::string ViewerCollabHost::CurVRESlug() const {
    const StandaloneViewMaster* m = master.get();
    const viewer::VREMaster* vm = m ? m->vreMaster.get() : nullptr;
    return vm ? vm->CurVRESlug() : std::string();
}

std::string ViewerCollabHost::CurFPRSlug() const {
    const StandaloneViewMaster* m = master.get();
    const viewer::VREMaster* vm = m ? m->vreMaster.get() : nullptr;
    return vm ? vm->CurFPRSlug() : std::string();
}

bool ViewerCollabHost::IsViewing() const {
    const StandaloneViewMaster* m = master.get();
    return m && m->ViewState() == State::VRE_VIEWING;
}

bool ViewerCollabHost::IsDownloading() const {
    const StandaloneViewMaster* m = master.get();
    return m && m->ViewState() == State::VRE_DOWNLOADING;
}

void ViewerCollabHost::SetViewing() {
    if (auto* m = master.get()) m->SetViewState(State::VRE_VIEWING);
}

void ViewerCollabHost::SetWaiting() {
    if (auto* m = master.get()) m->SetViewState(State::LS_WAITING);
}

void ViewerCollabHost::Exit(float delay) {
    // The coroutine is started on the master, and this call returns without waiting for the delay.
    if (auto* m = master.get()) m->StartCoroutine(m->Exit(delay), "Exit");
}

void ViewerCollabHost::OnCollabIntentReceive(const std::string& vreSlug, const std::string& fprSlug) {
    if (auto* m = master.get()) m->OnCollabIntentReceive(vreSlug, fprSlug);
}

// Gives the heading in degrees from the main camera to the first adjacency whose id matches, or
// nullopt when a link or the match is missing.
std::optional<float> ViewerCollabHost::HotspotYawTo(const std::string& fprSlug) const {
    const StandaloneViewMaster* m = master.get();
    const viewer::VREMaster* vm = m ? m->vreMaster.get() : nullptr;
    auto vre = vm ? vm->CurrentVRE() : nullptr;
    auto fpr = vre ? vre->GetCurFPR() : nullptr;
    if (!fpr || !fpr->fprAdjData) return std::nullopt;
    for (const content::FPRv2_AdjData& adj : *fpr->fprAdjData) {
        if (adj.id.value_or("") != fprSlug) continue;
        // With the eye above the origin, an override of (100, 0, 0) becomes p = (1, 0, 0) and w =
        // (0, 1.4, 1), so yaw 0; (0, 0, 100) gives w = (-1, 1.4, 0), so -90, returned as 270.
        const engine::Vector3 p = 0.01f * engine::Vector3(adj.overrX, adj.overrY, adj.overrZ);
        // The hotspot marker's place: the point turned a quarter about the vertical and lifted to eye height.
        const engine::Vector3 w(-p.z, p.y + 1.4f, p.x);
        engine::Camera* main = engine::Camera::main(engine());
        const engine::Vector3 eye = main ? main->transform().position() : engine::Vector3(0.0f);
        const engine::Vector3 d = w - eye;
        float yaw = glm::degrees(std::atan2(d.x, d.z));
        if (yaw < 0.0f) yaw += 360.0f;
        return yaw;
    }
    return std::nullopt;
}

}  // namespace standalone
