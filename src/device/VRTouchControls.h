#pragma once
// The arrow keys step to the previous or next render, under the same hide
// flags and lobby test as the navigation actions; and the time since the first
// frame, which the idle detector reads (it is never reset).
#include "device/SceneEvents.h"
#include "engine/Component.h"

namespace device {

class VRTouchControls : public engine::Component {
public:
    float timeElapsedSinceInteraction = 0.0f;
    // Held for scene bindings; nothing raises them.
    OnSwipeLeft onSwipeLeft;
    OnSwipeRight onSwipeRight;
    OnButton0Down onButton0Down;
    OnButton1Down onButton1Down;
    OnEdgeClickLeft onEdgeClickLeft;
    OnEdgeClickRight onEdgeClickRight;

protected:
    void Update() override;
};

}  // namespace device
