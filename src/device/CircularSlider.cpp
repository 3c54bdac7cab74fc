/*
 * Drives the ring from the gaze module's state each frame. Update takes the front raycast hit,
 * asks IsRingTarget whether it qualifies, and turns the module's pending click time into a fill
 * fraction. With no module, no hit or no qualifying target the fill goes back to 0.
 */
#include "device/CircularSlider.h"

#include "device/Neighbours.h"
#include "device/VRGazeInputModule.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/EventTrigger.h"

namespace device {

bool CircularSlider::IsRingTarget(const engine::SceneObject& object) {
    bool target = false;
    if (const auto* trigger = object.GetComponent<engine::EventTrigger>()) {
        target = trigger->HasEntry(engine::EventTriggerType::PointerClick);
    }
    // The button may sit on a parent, so a hit on a button's child counts; the trigger, the marker
    // component and the tag are read from the hit object itself.
    if (!target) target = object.GetComponentInParent<engine::Button>() != nullptr;
    if (!target) target = object.GetComponent<IDwellRingTarget>() != nullptr;
    return target && !object.CompareTag("Dormant");
}

void CircularSlider::Start() { SetFill(0.0f); }

void CircularSlider::SetFill(float fill) {
    if (engine::Image* image = circularSlider.get()) image->SetFillAmount(fill);
}

void CircularSlider::Update() {
    const VRGazeInputModule* module = gim.get();
    if (!module || module->raycastResults().empty()) {
        SetFill(0.0f);
        return;
    }
    const engine::SceneObject* first = module->raycastResults().front().gameObject.get();
    if (!first || !IsRingTarget(*first)) {
        SetFill(0.0f);
        return;
    }
    const float clickTime = module->currentLookAtHandlerClickTime;
    float fill = 1.0f;
    // kFired is a marker and not a time, so the ring stays at 1 once the click has fired.
    if (clickTime != VRGazeInputModule::kFired) {
        const float now = static_cast<float>(engine().RealtimeSinceStartup());
        // Subtracting both durations from the click time gives the moment filling starts. With a 2
        // s gaze, a 0.5 s delay and a click time of 10, filling starts at 7.5, is half at 8.5 and
        // full at 9.5, the delay before the click.
        fill = (now - (clickTime - module->GazeTimeInSeconds - module->GazeExecuteDelayInSeconds)) /
               module->GazeTimeInSeconds;
    }
    if (engine::Image* image = circularSlider.get()) {
        image->SetFillAmount(fill);
        // The image is switched off while its fill is 0 and back on once it grows.
        image->SetEnabled(image->fillAmount() > 0.0f);
    }
}

}  // namespace device
