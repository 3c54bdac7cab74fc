#pragma once
// The controller's laser: a line from the controller along its forward
// direction, from minLaserDistance to maxLaserDistance, fading out to its end.
#include "device/LineRenderer.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace device {

class OVRControllerLaser : public engine::Component {
public:
    engine::Handle<LineRenderer> lineRenderer;
    engine::Color laserColor{1.0f, 1.0f, 1.0f, 0.25f};
    float minLaserDistance = 0.0f;
    float maxLaserDistance = 0.75f;
    float maxReticleDistance = 2.5f;

protected:
    void Awake() override { lineRenderer = GetComponent<LineRenderer>(); }
    void Update() override;
};

}  // namespace device
