/*
 * Computes a marker's view angle and its alpha on each Update; while there is no viewpoint, both
 * keep their last values, at first -1 and 0.
 */
#include "poi/AngleFade.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Transform.h"
#include "poi/PoiMath.h"

namespace poi {

void AngleFade::Start() {
    if (cam) return;
    if (engine::Camera* main = engine::Camera::main(engine())) cam = &main->gameObject();
}

void AngleFade::Evaluate() {
    engine::SceneObject* view = cam.get();
    if (!view) return;
    angle = ViewAngle(view->transform().forward(), view->transform().position(), transform().position());
    alpha = AngleFadeAlpha(angle, minThres, maxThres);
}

}  // namespace poi
