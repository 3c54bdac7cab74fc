#pragma once
// The state of one pointer that the input module keeps from update to
// update and hands to every handler it calls.
#include <optional>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Ray.h"
#include "engine/RaycastResult.h"

namespace engine {

class SceneObject;

struct PointerEventData {
    // Pixels on the event camera's view, from its lower-left corner.
    Vector2 position{0.0f};
    Vector2 delta{0.0f};
    // When set, every ray caster casts this world ray instead of one from
    // its camera through `position` (a controller's laser, or the gaze).
    std::optional<Ray> ray;

    // The hit the pointer is on this update.
    RaycastResult pointerCurrentRaycast;
    // The object the pointer has entered, and it with each ancestor that
    // got the enter as well, deepest first.
    Handle<SceneObject> pointerEnter;
    std::vector<Handle<SceneObject>> hovered;

    // The object that took the press, and the object first hit when pressed.
    Handle<SceneObject> pointerPress;
    Handle<SceneObject> rawPointerPress;
    bool eligibleForClick = false;

    // Set by a handler that consumed the event.
    bool used = false;
    void Use() { used = true; }
    void Reset() { used = false; }
};

}  // namespace engine
