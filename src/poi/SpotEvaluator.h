#pragma once
// What the points-of-interest manager needs of each of the five marker
// evaluators (navigation hotspots, audio, text, image and video spots): its
// kind, its per-frame step, the soft toggle and the process-wide hide and
// recentre flags of its kind. PooledSpotEvaluator adds the shared cycle: the
// latch on the catalogue's loaded flag, the standalone viewer's gate, the
// marker pool reused by index, placement, facing and the recentre rule.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "device/Neighbours.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "viewer/CameraRig.h"
#include "viewer/Link.h"

namespace content {
class FPRV2;
}
namespace standalone {
class StandaloneViewMaster;
}
namespace viewer {
class VREMaster;
}

namespace poi {

class SpotIndicator;

class SpotEvaluator : public device::IMarkerEvaluator {
public:
    struct Flags {
        bool isHidden = false;
        bool isSoftHidden = false;
        bool pendingRecenter = true;
    };
    // Per kind; they survive scene loads.
    static Flags& FlagsOf(Kind kind);
    static void ResetForTests();

    virtual void CustomUpdate() = 0;
    // Shows or hides the placed markers without placing them again.
    virtual void SoftToggle(bool /*show*/, bool /*onResume*/) {}
};

class PooledSpotEvaluator : public SpotEvaluator {
public:
    static constexpr float reScale = 0.01f;

    // ---- set on the scene object ----
    engine::Handle<viewer::VREMaster> vreMaster;
    // The registered marker template every marker is made from.
    std::string markerTemplate;
    int numInit = 1;

    // ---- state ----
    std::vector<engine::Handle<engine::SceneObject>> pool;
    std::string localID;
    engine::Handle<standalone::StandaloneViewMaster> stdlViewMaster;
    bool latch = false;

    Flags& flags() const { return FlagsOf(kind()); }

    void CustomUpdate() override;
    // Places the markers of localID's render.
    void Evaluate();
    void TearDown();
    // localID = slug, then place.
    void SwitchFPR(const std::string& slug);
    void SoftToggle(bool show, bool onResume) override;

    // device::IMarkerEvaluator
    std::size_t markerCount() const override { return pool.size(); }
    engine::SceneObject* markerObject(std::size_t index) const override;
    float markerAlpha(std::size_t index) const override;

protected:
    void Start() override;
    // The initial pool and the standalone master; navigation does it on creation.
    void Prepare();

    virtual std::size_t RecordCount(const content::FPRV2& fpr) const = 0;
    virtual engine::Vector3 RecordPoint(const content::FPRV2& fpr, std::size_t i) const = 0;
    virtual void SetupMarker(engine::SceneObject& marker, const content::FPRV2& fpr, std::size_t i) = 0;
    // Runs just before a placement that the cycle makes.
    virtual void BeforeCyclePlacement() {}
    // Runs first in every cycle, also while hidden.
    virtual void BeforeCycle() {}

    SpotIndicator* IndicatorAt(std::size_t index) const;
    // The camera the markers face; the eye point when the scene has none.
    engine::Vector3 CameraPosition() const;

private:
    engine::SceneObject& MarkerAt(std::size_t index);
    engine::SceneObject* MakeMarker();
    bool prepared_ = false;
    bool rigLooked_ = false;
    viewer::Link<viewer::CameraRig> rig_;
};

}  // namespace poi
