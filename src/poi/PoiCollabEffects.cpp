/*
 * Passes the live session's audio and spotlight calls to components on the same object. Awake
 * looks those up unless a link was set beforehand, and while a link is empty the calls do nothing.
 */
#include "poi/PoiCollabEffects.h"

#include "poi/VR_AudspotEvaluator.h"
#include "poi/VR_Gui_Spotlight.h"

namespace poi {

void PoiCollabAudio::Awake() {
    if (!evaluator) evaluator = gameObject().GetComponent<VR_AudspotEvaluator>();
}

void PoiCollabAudio::StopAllSources() {
    if (auto* e = evaluator.get()) e->StopAllSources();
}

void PoiCollabAudio::CollabPlayback(const std::string& id, bool play) {
    if (auto* e = evaluator.get())
        e->CollabPlayback(id, play ? VR_AudspotEvaluator::PlaybackMode::PLAY : VR_AudspotEvaluator::PlaybackMode::STOP);
}

void PoiCollabSpotlight::Awake() {
    if (!spotlight) spotlight = gameObject().GetComponent<VR_Gui_Spotlight>();
}

void PoiCollabSpotlight::StartSpotlight(const engine::Vector3& targetRot) {
    if (auto* s = spotlight.get()) s->StartSpotlight(targetRot);
}

}  // namespace poi
