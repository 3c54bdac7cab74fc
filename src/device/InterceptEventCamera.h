#pragma once
// On the UI event camera: after every frame's updates it turns the camera to
// look at its target, so the centre ray that hits the panels passes through
// the gaze or the controller target.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/SceneObject.h"

namespace device {

class InterceptEventCamera : public engine::Component {
public:
    engine::Handle<engine::SceneObject> target;

protected:
    void LateUpdate() override;
};

}  // namespace device
