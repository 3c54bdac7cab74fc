#pragma once
// Which eyes an engine camera draws into, and the eye camera it becomes
// there. Left and right eye cameras see from where they stand; a centre
// camera (the head's, the UI's) is drawn into both eyes, each moved half the
// lens separation to its side; a mono camera shows one view to both eyes.
// Every eye view uses that eye's lens frustum, except a mono camera's, which
// keeps its own field of view.
#include <array>
#include <span>

#include "engine/Camera.h"
#include "render/RenderCamera.h"
#include "render/RenderTypes.h"

namespace render {

// The eyes a camera of `stereoEye` draws into, left first.
std::span<const Eye> EyesOf(engine::CameraEye stereoEye);

// `eyeAspect` (width over height of the eye's view) shapes a mono camera's frustum only.
RenderCamera EyeRenderCamera(const engine::Camera& camera, Eye eye, const ViewerProfile& profile,
                             float eyeAspect = 1.0f);

// The camera draws or clears something, so an eye pass is worth making.
bool DrawsAnything(const engine::Camera& camera);

}  // namespace render
