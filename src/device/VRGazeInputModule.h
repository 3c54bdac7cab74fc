#pragma once
// The pointer input module of the head: each update it casts the ray from
// the centre of the UI camera's view, keeps the hits nearest first, moves the
// hover (exit before enter), and clicks the gazed-at handler either after a
// dwell (gaze control, mode Gaze) or when a headset-controller button went
// down this frame (controller control).
//
// The dwell runs on real time since start-up: a new handler is clicked once,
// strictly after GazeInitDelayInSeconds + GazeTimeInSeconds +
// GazeExecuteDelayInSeconds (2.75 s); the same handler keeps its time while
// the gaze moves among its children; after the click nothing more happens
// until the gaze leaves the handler or reaches another.
#include <limits>

#include "engine/Handle.h"
#include "engine/PointerInputModule.h"
#include "engine/SceneObject.h"

namespace device {

class VRGazeInputModule : public engine::PointerInputModule {
public:
    enum class Mode { Click = 0, Gaze = 1 };
    // currentLookAtHandlerClickTime once the dwell click has fired.
    static constexpr float kFired = std::numeric_limits<float>::max();

    Mode mode = Mode::Click;
    float GazeTimeInSeconds = 2.0f;
    float GazeExecuteDelayInSeconds = 0.25f;
    float GazeInitDelayInSeconds = 0.5f;
    // Compared by identity through the handle, so a new object never inherits a dwell.
    engine::Handle<engine::SceneObject> currentLookAtHandler;
    // Real time of the dwell click: 0 without a handler, kFired once it fired.
    float currentLookAtHandlerClickTime = 0.0f;

    void Process() override;

protected:
    // Without an event camera of its own the module takes the rig's UI camera.
    void Start() override;

private:
    void SelectionStep();
    bool ControllerClicked() const;
};

}  // namespace device
