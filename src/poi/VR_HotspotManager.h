#pragma once
// Steps the marker evaluators together: the catalogue calls CustomUpdate
// every frame, and it calls the per-frame step of each evaluator that exists
// in the order navigation hotspots, audio, text, image and video spots.
#include <array>

#include "engine/Component.h"
#include "viewer/Link.h"

namespace poi {

class SpotEvaluator;

class VR_HotspotManager : public engine::Component {
public:
    static constexpr int kEvaluatorCount = 5;

    std::string TypeName() const override { return "VR_HotspotManager"; }

    void CustomUpdate();
    // Shows or hides the placed markers without placing them again (panels open over them).
    void SoftToggleHotspots(bool show, bool onResume);
    bool softShown() const { return softShown_; }

    // In step order: hotspots, audspots, textspots, imagespots, videospots.
    std::array<viewer::Link<SpotEvaluator>, kEvaluatorCount> evaluators;

protected:
    void Start() override;

private:
    void FindEvaluators();
    bool found_ = false;
    bool softShown_ = true;
};

}  // namespace poi
