#pragma once
// The dwell ring around the cursor: a radial fill that grows while a dwell
// click is pending on the clickable target nearest the gaze, full once the
// click has fired. Only the nearest hit is looked at; a target tagged
// "Dormant" shows no ring (its click still comes).
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Image.h"

namespace device {

class VRGazeInputModule;

class CircularSlider : public engine::Component {
public:
    engine::Handle<VRGazeInputModule> gim;
    engine::Handle<engine::Image> circularSlider;

    // Whether a hit object counts as a dwell target for the ring.
    static bool IsRingTarget(const engine::SceneObject& object);

protected:
    void Start() override;
    void Update() override;

private:
    void SetFill(float fill);
};

}  // namespace device
