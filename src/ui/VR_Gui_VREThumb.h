#pragma once
// A hover overlay for a thumbnail: shown, and its collider grown downwards
// to cover it, while pointed at.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class BoxCollider;
class CanvasGroup;
class Transform;
}  // namespace engine

namespace ui {

class VR_Gui_VREThumb : public engine::Component {
public:
    std::string TypeName() const override { return "VR_Gui_VREThumb"; }

    // The overlay's object (set on the scene object); its UI group is taken on creation.
    engine::Handle<engine::SceneObject> canvas;
    engine::Handle<engine::BoxCollider> boxCollider;
    engine::Handle<engine::CanvasGroup> cg;

    void OnHover();
    void OnHoverExit();

protected:
    void Awake() override;
};

}  // namespace ui
