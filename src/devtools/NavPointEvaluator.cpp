/*
 * Loads navigation points, then displays the one that `idx` selects. Loading fills `fprs` and one
 * marker slot per point; displaying hides the markers, places one for each link it can resolve,
 * and changes the sky for each eye. Key presses and SwitchNavPoints both end in the same display
 * routine, which does the range check on `idx`. Loading must come first, as an empty point list
 * leaves nothing to display.
 */
#include "devtools/NavPointEvaluator.h"

#include <algorithm>

#include "devtools/DebugLines.h"
#include "devtools/DevInput.h"
#include "devtools/NavPointGeometry.h"
#include "devtools/NavPointIndicator.h"
#include "device/VR_SDKWrapper.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/MeshRenderer.h"

namespace devtools {

namespace {

// Lines are drawn once per display rather than every frame, so they need a lifetime long enough to
// be seen.
constexpr float kLineSeconds = 5.0f;

// One material on every face slot the sky has.
void ShowSky(engine::MeshRenderer& sky, const engine::MaterialPtr& material) {
    // A sky with no slots yet gets one, so the material is shown there too.
    sky.sharedMaterials.assign(std::max<std::size_t>(sky.sharedMaterials.size(), 1), material);
}

}  // namespace

void NavPointEvaluator::Start() {
    EvaluateNavJson();
    // Stops once this component is being destroyed, so no further step works on it.
    if (destroying()) return;
    DebugNavPoints();
}

void NavPointEvaluator::Update() {
    if (KeyPressed(platform::Key::Keypad4)) EvaluateNavJson();
    if (destroying()) return;
    if (KeyPressed(platform::Key::Keypad8)) DebugNavPoints();
    if (destroying()) return;
    if (KeyPressed(platform::Key::Tab)) {
        const auto count = static_cast<std::int64_t>(fprs.size());
        // The sum is made in 64 bits so the largest idx cannot overflow. With four points, 3 wraps
        // to 0, and so does an idx of 9 left by SwitchNavPoints.
        idx = idx + 1LL < count ? idx + 1 : 0;
        DebugNavPoints();
    }
}

void NavPointEvaluator::EvaluateNavJson() {
    // A document that cannot be read leaves the previous points and markers in place.
    if (auto read = ReadNavPoints(json)) {
        fprs = std::move(read->points);
        navIndicators.assign(fprs.size(), {});
        for (std::size_t i = 0; i < fprs.size(); ++i) {
            engine::Debug::Log(read->idTexts[i]);
            if (!markerTemplate.empty()) {
                if (engine::SceneObject* marker = engine().Instantiate(markerTemplate)) navIndicators[i] = marker;
            }
        }
    }
    engine::Debug::Log("test");
}

void NavPointEvaluator::DebugNavPoints() {
    // All markers are hidden first, since the previous point may have had more links than this
    // one. An out-of-range idx therefore ends with no markers showing and the sky unchanged.
    for (auto& handle : navIndicators) {
        engine::SceneObject* marker = handle.get();
        if (!marker) continue;
        marker->SetActive(false);
        if (auto* indicator = marker->GetComponent<NavPointIndicator>()) indicator->Teardown();
    }
    // A negative index is as far out of range as one past the end.
    if (idx < 0 || static_cast<std::size_t>(idx) >= fprs.size()) {
        engine::Debug::LogWarning(std::to_string(idx) + " is out of range");
        return;
    }
    const fpr current = fprs[static_cast<std::size_t>(idx)];
    const engine::Vector3 self = transform().position();
    for (std::size_t i = 0; i < current.adjacencyList.size(); ++i) {
        const std::string& id = current.adjacencyList[i];
        // The first point with a matching id wins. Empty ids are skipped explicitly, as they would
        // otherwise match a point that has no text id.
        std::size_t j = 0;
        while (j < fprs.size() && (id.empty() || fprs[j].id != id)) ++j;
        if (j == fprs.size()) continue;
        const fpr& target = fprs[j];
        DebugLines::DrawLine(engine(), current.pos, target.pos, {1, 0, 0, 1}, kLineSeconds);
        if (auto* rig = engine().FindObjectOfType<device::VR_SDKWrapper>()) rig->Recenter();
        if (destroying()) return;
        DebugLines::DrawLine(engine(), self, ThroughEvaluator(current, target, transform().localToWorldMatrix()),
                             {0, 1, 1, 1}, kLineSeconds);
        // A list can hold more links than there are markers; the extra ones still get their debug
        // lines.
        if (i >= navIndicators.size()) continue;
        engine::SceneObject* marker = navIndicators[i].get();
        if (!marker) continue;
        // From lobby, which has no turn, hall lies at offset (0, 0, 6), so its marker stands at
        // (0, 1.4, 6).
        const MarkerPose pose = PlaceMarker(current, target, self);
        marker->transform().SetPosition(pose.position);
        marker->transform().SetRotation(pose.rotation);
        marker->SetActive(true);
        // i picks the marker and j the point it stands for. Office's second link is lobby, so
        // marker 1 is set up with index 0.
        if (auto* indicator = marker->GetComponent<NavPointIndicator>()) indicator->Setup(static_cast<std::int32_t>(j));
    }
    // With fewer materials than points, a sky keeps what it shows.
    const auto at = static_cast<std::size_t>(idx);
    if (auto* l = LSkybox.get(); l && at < debugCubemapsL.size()) ShowSky(*l, debugCubemapsL[at]);
    if (auto* r = RSkybox.get(); r && at < debugCubemapsR.size()) ShowSky(*r, debugCubemapsR[at]);
}

void NavPointEvaluator::SwitchNavPoints(std::int32_t index) {
    engine::Debug::Log("SwitchNavPoints: " + std::to_string(index));
    // Stored unchecked; DebugNavPoints warns about a bad index, and idx keeps it until the next
    // change.
    idx = index;
    DebugNavPoints();
}

}  // namespace devtools
