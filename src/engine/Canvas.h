#pragma once
// A world-space canvas: the root of a tree of graphics drawn in hierarchy
// order (later ones in front). Pointer rays reach its graphics through a
// GraphicRaycaster on the same object, cast from the event camera (the
// main camera when none is set). A switched-on canvas further down starts
// a tree of its own.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {

class Camera;
class Graphic;

class Canvas : public Component {
public:
    Handle<Camera> worldCamera;
    // Canvases draw in ascending order; so do their hits at equal distance.
    int sortingOrder = 0;

    // worldCamera, else the main camera, else nullptr.
    Camera* eventCamera() const;

    // The canvas's own switched-on graphics on active objects, in draw
    // order (cleared first).
    void GetGraphics(std::vector<Graphic*>& out) const;

    // Switched-on canvases on active objects, ascending sorting order,
    // equal orders in creation order (cleared first).
    static void CanvasesInSortingOrder(Engine& engine, std::vector<Canvas*>& out);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::uint64_t registryOrder_ = 0;
};

}  // namespace engine
