#pragma once
// One hit of a pointer ray on a UI element or collider.
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {

class BaseRaycaster;
class Canvas;
class SceneObject;

struct RaycastResult {
    Handle<SceneObject> gameObject;
    // The ray caster that found it.
    Handle<BaseRaycaster> module;
    // Along the ray, from its origin.
    float distance = 0.0f;
    Vector3 worldPosition{0.0f};
    // Facing the ray.
    Vector3 worldNormal{0.0f};
    // The sorting order of the root canvas (0 for colliders).
    int sortingOrder = 0;
    // Draw order within the root canvas, nested canvases included: larger
    // is drawn later, in front.
    int depth = 0;
    // The canvas tree the graphic is drawn in; empty for colliders.
    Handle<Canvas> rootCanvas;

    bool isValid() const { return gameObject && module; }
    void Clear() { *this = RaycastResult{}; }
};

}  // namespace engine
