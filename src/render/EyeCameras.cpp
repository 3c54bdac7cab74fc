/*
 * Turns an engine camera into the eye cameras the renderer draws with. EyesOf picks the eyes, and
 * EyeRenderCamera works out pose, frustum, clip planes and clearing for one of them at a time.
 * Nothing is kept between calls.
 */
#include "render/EyeCameras.h"

#include <algorithm>
#include <cmath>

#include "engine/Transform.h"

namespace render {

namespace {

// The spans EyesOf returns point into these arrays, which last as long as the program, so callers
// may hold on to them.
constexpr std::array<Eye, 2> kBoth{Eye::Left, Eye::Right};
constexpr std::array<Eye, 1> kLeft{Eye::Left};
constexpr std::array<Eye, 1> kRight{Eye::Right};

// Keeps the projection finite whatever the scene set.
constexpr float kMinNear = 1e-4f;

}  // namespace

std::span<const Eye> EyesOf(engine::CameraEye stereoEye) {
    switch (stereoEye) {
        case engine::CameraEye::Left:
            return kLeft;
        case engine::CameraEye::Right:
            return kRight;
        case engine::CameraEye::Center:
        case engine::CameraEye::Mono:
            break;
    }
    return kBoth;
}

// An empty mask still counts if the camera clears, since even a depth-only clear changes what
// later draws are tested against.
bool DrawsAnything(const engine::Camera& camera) {
    return camera.cullingMask != 0 || camera.clearFlags != engine::CameraClearFlags::Nothing;
}

RenderCamera EyeRenderCamera(const engine::Camera& camera, Eye eye, const ViewerProfile& profile, float eyeAspect) {
    RenderCamera out;
    const engine::Transform& t = camera.transform();
    out.rotation = t.rotation();
    out.position = t.position();
    if (camera.stereoEye == engine::CameraEye::Mono) {
        // At 90 degrees the half angle's tangent is 1; with an aspect of 0.5 the first pair
        // becomes 0.5 and the second 1.
        const float halfHeight = std::tan(std::clamp(camera.fieldOfView, 1.0f, 179.0f) * 0.5f * engine::Mathf::Deg2Rad);
        const float aspect = eyeAspect > 0.0f && std::isfinite(eyeAspect) ? eyeAspect : 1.0f;
        out.fov = {halfHeight * aspect, halfHeight * aspect, halfHeight, halfHeight};
    } else {
        out.fov = EyeFrustum(profile, eye);
    }
    if (camera.stereoEye == engine::CameraEye::Center) {
        // Turning the offset by the rotation parts the eyes along the camera's own x axis, even
        // when the head is tilted.
        out.position += out.rotation * engine::Vector3(EyeOffsetX(profile, eye), 0.0f, 0.0f);
    }
    out.nearClip = std::isfinite(camera.nearClipPlane) ? std::max(camera.nearClipPlane, kMinNear) : 0.3f;
    // The far plane must lie beyond the near one: near 0.3 with far 0.1 gives 0.6.
    out.farClip = std::isfinite(camera.farClipPlane) && camera.farClipPlane > out.nearClip
                      ? camera.farClipPlane
                      : out.nearClip * 2.0f;
    switch (camera.clearFlags) {
        case engine::CameraClearFlags::Skybox:
        case engine::CameraClearFlags::SolidColor:
            // There is no scene-wide sky: the skies are meshes, so a sky clear is the background colour.
            out.clearColor = camera.backgroundColor;
            out.clearDepth = true;
            break;
        case engine::CameraClearFlags::Depth:
            out.clearColor = std::nullopt;
            out.clearDepth = true;
            break;
        case engine::CameraClearFlags::Nothing:
            out.clearColor = std::nullopt;
            out.clearDepth = false;
            break;
    }
    out.cullingMask = camera.cullingMask;
    return out;
}

}  // namespace render
