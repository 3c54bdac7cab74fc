/*
 * Re-aims the transform in LateUpdate; without a target its rotation stays unchanged.
 */
#include "device/InterceptEventCamera.h"

namespace device {

void InterceptEventCamera::LateUpdate() {
    if (const engine::SceneObject* t = target.get()) transform().LookAt(t->transform().position());
}

}  // namespace device
