/*
 * Turns points of the view into world rays, runs the post-render hooks and lists the camera in the
 * engine's registry while it is on. Pixels are scaled to viewport fractions first, so
 * ScreenPointToRay is right only while SetPixelSize matches the real output. main searches the
 * same registry, so it finds a camera only between OnEnable and OnDisable.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"

namespace engine {

void Camera::SetPixelSize(int width, int height) {
    // Both sizes are divisors in aspect and ScreenPointToRay, so neither may reach zero.
    pixelWidth_ = std::max(1, width);
    pixelHeight_ = std::max(1, height);
}

float Camera::aspect() const { return static_cast<float>(pixelWidth_) / static_cast<float>(pixelHeight_); }

Ray Camera::ScreenPointToRay(const Vector2& pixel) const {
    return ViewportPointToRay({pixel.x / static_cast<float>(pixelWidth_), pixel.y / static_cast<float>(pixelHeight_)});
}

Ray Camera::ViewportPointToRay(const Vector2& viewport) const {
    const float halfHeight = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    // Maps 0..1 to -1..1 on a plane one unit ahead. With a 90 degree field of view and aspect 2,
    // viewport (1, 0.5) gives (2, 0, 1).
    const Vector3 local{(viewport.x * 2.0f - 1.0f) * halfHeight * aspect(), (viewport.y * 2.0f - 1.0f) * halfHeight,
                        1.0f};
    return Ray(transform().position(), transform().rotation() * local);
}

EventToken Camera::AddPostRenderHook(std::function<void(Camera&)> hook) {
    return postRender_.Subscribe(std::move(hook));
}

EventToken Camera::AddPostRenderHook(std::weak_ptr<const void> owner, std::function<void(Camera&)> hook) {
    return postRender_.Subscribe(std::move(owner), std::move(hook));
}

void Camera::RemovePostRenderHook(EventToken token) { postRender_.Unsubscribe(token); }

void Camera::RunPostRenderHooks() { postRender_.Raise(*this); }

Camera* Camera::main(Engine& engine) {
    return engine.Facility<ComponentRegistry<Camera>>().First(
        [](Camera& c) { return c.gameObject().CompareTag("MainCamera"); });
}

void Camera::OnEnable() { engine().Facility<ComponentRegistry<Camera>>().Add(*this, registryOrder_); }

void Camera::OnDisable() { engine().Facility<ComponentRegistry<Camera>>().Remove(*this); }

}  // namespace engine
