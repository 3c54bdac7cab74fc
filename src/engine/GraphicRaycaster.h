#pragma once
// Casts the pointer against the graphics of the canvas on the same object.
// A graphic is hit when it is a ray target, switched on, on an active
// object, under canvas groups that all block rays (group alpha plays no
// part), faces away from the ray's origin (its +z along the ray) unless
// reversed graphics are allowed, lies within the event camera's far clip,
// and the ray crosses its rectangle in front of the origin. Graphics that
// lie in their canvas's plane (within 0.1 mm) share its distance exactly,
// so a button ties with the panel behind it and the front-most comes first.
#include "engine/BaseRaycaster.h"

namespace engine {

class Canvas;

class GraphicRaycaster : public BaseRaycaster {
public:
    bool ignoreReversedGraphics = true;

    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) override;
    Camera* eventCamera() const override;
};

}  // namespace engine
