#pragma once
// A camera of the rendering model: what it sees (culling mask of layers),
// what it clears, its frustum, which eye it draws and in which order. The
// renderer takes the enabled cameras in depth order (RenderScene) and, after
// drawing one, runs its post-render hooks (the per-eye fade overlay hangs
// on them).
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Layers.h"
#include "engine/Math.h"
#include "engine/Ray.h"
#include "engine/Rect.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// Center: the head's camera, drawn into both eyes with their own offsets.
// Left/Right: drawn into that eye only. Mono: one view shown to both eyes.
enum class CameraEye { Center, Left, Right, Mono };

class Camera : public Component {
public:
    // Layers this camera draws (bit n: layer n).
    std::uint32_t cullingMask = Layers::Everything;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor = Color::Black();
    // Vertical, degrees.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    CameraEye stereoEye = CameraEye::Center;
    // Cameras draw in ascending depth; equal depths in creation order.
    float depth = 0.0f;
    // The area of the eye's view it draws into, in fractions of the view.
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f};

    bool SeesLayer(int layer) const { return (cullingMask & Layers::MaskOf(layer)) != 0; }

    // The size in pixels of the view the camera draws; screen points are
    // pixels from its lower-left corner. Set by whoever owns the output.
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    void SetPixelSize(int width, int height);
    float aspect() const;

    // From the camera's position through the point of its view.
    Ray ScreenPointToRay(const Vector2& pixel) const;
    // Viewport points run from (0, 0) lower-left to (1, 1) upper-right.
    Ray ViewportPointToRay(const Vector2& viewport) const;

    // Hooks run by the renderer after this camera has drawn, in the order
    // added; a hook bound to an owner's lifetime stops with that owner.
    EventToken AddPostRenderHook(std::function<void(Camera&)> hook);
    EventToken AddPostRenderHook(std::weak_ptr<const void> owner, std::function<void(Camera&)> hook);
    void RemovePostRenderHook(EventToken token);
    std::size_t postRenderHookCount() const { return postRender_.Count(); }
    void RunPostRenderHooks();

    // The first enabled camera tagged "MainCamera", in creation order.
    static Camera* main(Engine& engine);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderScene;
    int pixelWidth_ = 1920;
    int pixelHeight_ = 1080;
    Event<Camera&> postRender_;
    std::uint64_t registryOrder_ = 0;
};

}  // namespace engine
