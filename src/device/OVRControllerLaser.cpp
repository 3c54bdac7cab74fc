#include "device/OVRControllerLaser.h"

namespace device {

// Recomputes both ends from the current pose every frame, so the line follows the controller.
void OVRControllerLaser::Update() {
    LineRenderer* line = lineRenderer.get();
    if (!line) return;
    const engine::Vector3 p = transform().position();
    const engine::Vector3 f = transform().forward();
    line->SetPosition(0, p + f * minLaserDistance);
    line->SetPosition(1, p + f * maxLaserDistance);
    line->startColor = laserColor;
    // Same colour with alpha 0, so the beam fades without changing hue.
    line->endColor = engine::Color{laserColor.r, laserColor.g, laserColor.b, 0.0f};
}

}  // namespace device
