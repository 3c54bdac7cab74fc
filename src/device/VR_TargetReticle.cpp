/*
 * Compares the gaze module's hit list with the stored hover state each frame and fires an animator
 * trigger only on a change.
 */
#include "device/VR_TargetReticle.h"

#include "device/VRGazeInputModule.h"

namespace device {

void VR_TargetReticle::Start() { anim = GetComponent<engine::Animator>(); }

void VR_TargetReticle::LateUpdate() {
    const VRGazeInputModule* module = gim.get();
    const bool hits = module && !module->raycastResults().empty();
    if (hits == isHovering) return;
    isHovering = hits;
    engine::Animator* a = anim.get();
    if (!a) return;
    // Clears an opposite trigger that may still be pending.
    a->ResetTrigger(hits ? "OnHoverOff" : "OnHover");
    a->SetTrigger(hits ? "OnHover" : "OnHoverOff");
}

}  // namespace device
