#pragma once
// Where the head points: the phone's own orientation sensing. The desktop
// window feeds a mouse tracker; tests and headless runs use a scripted one.
#include "engine/Math.h"

namespace platform {

class HeadTracker {
public:
    virtual ~HeadTracker() = default;
    // The head's orientation now, in the engine's convention (Ry(yaw)·Rx(pitch)·Rz(roll)).
    virtual engine::Quaternion Orientation() = 0;
};

}  // namespace platform
