#pragma once
// The parameterless events of the idle detectors, the orientation caller and
// the touch controls. Their listeners are bound on scene objects (the scene
// or template adds them as scene-bound listeners); raising one calls every
// listener in order.
#include "engine/ListenerList.h"

namespace device {

struct VrDDOnIdleEvent : engine::ListenerList<> {};
struct VrDDOnActiveEvent : engine::ListenerList<> {};
struct VrOnIdleEvent : engine::ListenerList<> {};
struct VrOnActiveEvent : engine::ListenerList<> {};
struct OrientationEvent : engine::ListenerList<> {};
struct OnSwipeLeft : engine::ListenerList<> {};
struct OnSwipeRight : engine::ListenerList<> {};
struct OnButton0Down : engine::ListenerList<> {};
struct OnButton1Down : engine::ListenerList<> {};
struct OnEdgeClickLeft : engine::ListenerList<> {};
struct OnEdgeClickRight : engine::ListenerList<> {};

}  // namespace device
