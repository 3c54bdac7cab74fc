#pragma once
// The scene queries the renderer runs each frame. They fill the caller's
// vector (cleared first) so a renderer that keeps its vectors allocates
// nothing once they have grown.
#include <vector>

namespace engine {

class Camera;
class Engine;
class MeshRenderer;

class RenderScene {
public:
    // Enabled cameras on active objects, ascending depth, equal depths in
    // creation order.
    static void CamerasInDepthOrder(Engine& engine, std::vector<Camera*>& out);
    // Enabled renderers on active objects with a mesh to draw, on a layer
    // the camera's culling mask holds, in creation order.
    static void RenderersVisibleTo(const Camera& camera, std::vector<MeshRenderer*>& out);
};

}  // namespace engine
