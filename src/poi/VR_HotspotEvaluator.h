#pragma once
// Navigation hotspots: one marker per adjacency record of the render;
// selecting one loads the remembered render of its target scene group.
#include <string>

#include "engine/Handle.h"
#include "poi/SpotEvaluator.h"
#include "poi/SpotIndicator.h"

namespace viewer {
class VR_SceneMaster;
}

namespace poi {

class VR_HotspotEvaluator;

class VR_HotspotIndicator : public SpotIndicator {
public:
    std::string TypeName() const override { return "VR_HotspotIndicator"; }
    engine::Handle<VR_HotspotEvaluator> hsE;

    void Setup(const std::string& id, const std::string& theme, bool isGround, const std::string& label);
};

class VR_HotspotEvaluator : public PooledSpotEvaluator {
public:
    static constexpr const char* kTemplateName = "HotspotMarker";

    VR_HotspotEvaluator() { markerTemplate = kTemplateName; }
    std::string TypeName() const override { return "VR_HotspotEvaluator"; }
    Kind kind() const override { return Kind::Hotspots; }

    engine::Handle<viewer::VR_SceneMaster> sceneMaster;

    void EvaluateHotspots() { Evaluate(); }
    void TearDownHotspots() { TearDown(); }
    void SwitchNavPoints(const std::string& id) { SwitchFPR(id); }
    void SoftToggleHotspots(bool show) { SoftToggle(show, false); }
    // Goes to the scene group `id` of the current experience.
    void LoadHotspotFPR(const std::string& id);

protected:
    void Awake() override;
    void Start() override {}
    std::size_t RecordCount(const content::FPRV2& fpr) const override;
    engine::Vector3 RecordPoint(const content::FPRV2& fpr, std::size_t i) const override;
    void SetupMarker(engine::SceneObject& marker, const content::FPRV2& fpr, std::size_t i) override;
    void BeforeCyclePlacement() override;
};

}  // namespace poi
