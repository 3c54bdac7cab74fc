/*
 * Turns the pointer's ray into collider hits and appends them to the results as they come from
 * Physics, nearest first. Without a camera or a ray it adds nothing.
 */
#include "engine/PhysicsRaycaster.h"

#include "engine/Camera.h"
#include "engine/Physics.h"
#include "engine/SceneObject.h"

namespace engine {

Camera* PhysicsRaycaster::eventCamera() const { return GetComponent<Camera>(); }

void PhysicsRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
    const Camera* camera = eventCamera();
    if (!camera) return;
    Ray ray;
    if (!PointerRay(eventData, ray)) return;
    // The far clip limits the distance along the ray, not the depth in view. hits_ is cleared by
    // the call and reused each time.
    Physics::RaycastAll(engine(), ray, hits_, camera->farClipPlane, camera->cullingMask & eventMask);
    for (const RaycastHit& h : hits_) {
        Collider* c = h.collider.get();
        if (!c) continue;
        RaycastResult r;
        r.gameObject = Handle<SceneObject>(c->gameObject());
        r.module = Handle<BaseRaycaster>(*this);
        r.distance = h.distance;
        r.worldPosition = h.point;
        r.worldNormal = h.normal;
        results.push_back(std::move(r));
    }
}

}  // namespace engine
