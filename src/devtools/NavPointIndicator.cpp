/*
 * Dims markers that lie away from the centre of the main camera's view and turns a click on one
 * into a change of nav point. NavPointFade works out a raw alpha each frame, and NavPointIndicator
 * limits it and applies it to the canvas group. Setup stores the index that Clicked later hands to
 * the evaluator, and Teardown undoes the binding.
 */
#include "devtools/NavPointIndicator.h"

#include "devtools/NavPointEvaluator.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/Engine.h"

namespace devtools {

// Linear, so the two thresholds must differ: with 15 and 30, an angle of 20 gives 10/15, about
// 0.67.
float NavPointFade::AlphaFor(float angle, float minThres, float maxThres) {
    return (maxThres - angle) / (maxThres - minThres);
}

void NavPointFade::Update() {
    engine::Camera* camera = engine::Camera::main(engine());
    // Without a main camera the last angle and alpha stay in force.
    if (!camera) return;
    const engine::Transform& view = camera->transform();
    angle = engine::Vec3::Angle(view.forward(), transform().position() - view.position());
    alpha = AlphaFor(angle, minThres, maxThres);
}

void NavPointIndicator::Start() {
    if (!npE.get()) npE = engine().FindObjectOfType<NavPointEvaluator>();
    if (!angleFade.get()) angleFade = GetComponent<NavPointFade>();
}

void NavPointIndicator::Update() {
    auto* group = cg.get();
    auto* fade = angleFade.get();
    if (!group || !fade) return;
    group->SetAlpha(engine::Mathf::Clamp(fade->alpha, 0.1f, 1.0f));
}

void NavPointIndicator::Setup(std::int32_t index) {
    engine::Debug::Log("NavPointIndicator:Setup: " + std::to_string(index));
    myIdx = index;
    auto* button = btn.get();
    if (!button) return;
    // Clearing first keeps a repeated Setup from stacking listeners on the button.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(lifetime(), [this] { Clicked(); });
}

void NavPointIndicator::Teardown() {
    myIdx = -1;
    if (auto* button = btn.get()) button->onClick.RemoveAllListeners();
}

void NavPointIndicator::Clicked() {
    // Bound before its own first frame, so the evaluator may still be unknown.
    if (!npE.get()) npE = engine().FindObjectOfType<NavPointEvaluator>();
    if (auto* evaluator = npE.get()) evaluator->SwitchNavPoints(myIdx);
}

}  // namespace devtools
