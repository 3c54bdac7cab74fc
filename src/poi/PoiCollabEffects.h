#pragma once
// The live session's hold on the audio spots and the presenter spotlight:
// each sits on its evaluator's object and hands the calls on.
#include "collab/CollabPartners.h"
#include "engine/Handle.h"

namespace poi {

class VR_AudspotEvaluator;
class VR_Gui_Spotlight;

class PoiCollabAudio : public collab::ICollabAudio {
public:
    std::string TypeName() const override { return "PoiCollabAudio"; }
    engine::Handle<VR_AudspotEvaluator> evaluator;

    void StopAllSources() override;
    // Play, or stop the spot's sound.
    void CollabPlayback(const std::string& id, bool play) override;

protected:
    void Awake() override;
};

class PoiCollabSpotlight : public collab::ICollabSpotlight {
public:
    std::string TypeName() const override { return "PoiCollabSpotlight"; }
    engine::Handle<VR_Gui_Spotlight> spotlight;

    void StartSpotlight(const engine::Vector3& targetRot) override;

protected:
    void Awake() override;
};

}  // namespace poi
