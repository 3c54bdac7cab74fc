/*
 * Links up to one evaluator of each kind, steps or toggles them in a fixed order, and mirrors two
 * hide flags into the flags of each kind. The links are filled in Start, or earlier if a step or
 * toggle comes first; Start then searches again.
 */
#include "poi/VR_HotspotManager.h"

#include "engine/Engine.h"
#include "poi/SpotEvaluator.h"

namespace poi {

bool VR_HotspotManager::isHidden = false;
bool VR_HotspotManager::isSoftHidden = false;
// Assignment runs the setter, so a plain write also reaches the flags of the kinds.
VR_HotspotManager::FlagProperty VR_HotspotManager::IsHidden{[] { return isHidden; }, &SetIsHidden};
VR_HotspotManager::FlagProperty VR_HotspotManager::IsSoftHidden{[] { return isSoftHidden; }, &SetIsSoftHidden};

void VR_HotspotManager::SetIsHidden(bool hidden) {
    isHidden = hidden;
    // The cast needs the kinds to be numbered from 0 to kEvaluatorCount - 1 without gaps.
    for (int k = 0; k < kEvaluatorCount; ++k) {
        SpotEvaluator::FlagsOf(static_cast<SpotEvaluator::Kind>(k)).isHidden = hidden;
    }
}

void VR_HotspotManager::SetIsSoftHidden(bool hidden) {
    isSoftHidden = hidden;
    for (int k = 0; k < kEvaluatorCount; ++k) {
        SpotEvaluator::FlagsOf(static_cast<SpotEvaluator::Kind>(k)).isSoftHidden = hidden;
    }
}

void VR_HotspotManager::ResetForTests() {
    isHidden = false;
    isSoftHidden = false;
    SpotEvaluator::ResetForTests();
}

void VR_HotspotManager::Start() { FindEvaluators(); }

void VR_HotspotManager::FindEvaluators() {
    // Records that a search was made, not that it found something, so an empty scene is not
    // searched every frame. An evaluator added later stays unlinked until the next search.
    found_ = true;
    for (auto& link : evaluators) link.reset();
    using Kind = device::IMarkerEvaluator::Kind;
    // The step order differs from the kind numbering: audio comes second.
    const Kind order[kEvaluatorCount] = {Kind::Hotspots, Kind::Audspots, Kind::Textspots, Kind::Imagespots,
                                         Kind::Videospots};
    for (engine::Component* c : engine().FindObjectsOfType<engine::Component>(true)) {
        auto* evaluator = dynamic_cast<SpotEvaluator*>(c);
        if (!evaluator || c->destroying()) continue;
        for (int i = 0; i < kEvaluatorCount; ++i) {
            auto& slot = evaluators[static_cast<std::size_t>(i)];
            // The slot follows the step order, not the kind's number: audio spots go to slot 1.
            // The first evaluator of a kind keeps the slot and later ones are ignored.
            if (evaluator->kind() == order[i] && !slot) slot = viewer::Link<SpotEvaluator>(c);
        }
    }
}

void VR_HotspotManager::CustomUpdate() {
    // The catalogue may step the manager before the manager's first frame.
    if (!found_) FindEvaluators();
    for (auto& link : evaluators) {
        if (SpotEvaluator* evaluator = link.get()) evaluator->CustomUpdate();
    }
}

void VR_HotspotManager::SoftToggleHotspots(bool show, bool onResume) {
    if (!found_) FindEvaluators();
    for (auto& link : evaluators) {
        if (SpotEvaluator* evaluator = link.get()) evaluator->SoftToggle(show, onResume);
    }
}

}  // namespace poi
