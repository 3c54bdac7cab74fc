/*
 * Creates the basic pieces that templates and panels are put together from. Child is the base
 * step: Label and Panel call it and then add one graphic, while MakeCanvas prepares an existing
 * root. Sizes and positions are in canvas units, which the root's scale turns into metres.
 */
#include "ui/UiBuild.h"

#include <memory>

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/Layers.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Transform.h"

namespace ui::build {

engine::SceneObject& Child(engine::SceneObject& parent, const std::string& name, engine::Vector2 size,
                           engine::Vector3 position) {
    engine::SceneObject& o = parent.engine().CreateObject(name, &parent);
    o.SetLayer(engine::Layers::UI);
    engine::RectTransform::Ensure(o).sizeDelta = size;
    o.transform().SetLocalPosition(position);
    return o;
}

void MakeCanvas(engine::SceneObject& root, engine::Vector2 size, float metresPerUnit) {
    root.SetLayer(engine::Layers::UI);
    engine::RectTransform::Ensure(root).sizeDelta = size;
    root.transform().SetLocalScale(engine::Vector3(metresPerUnit));
    root.AddComponent<engine::Canvas>();
    root.AddComponent<engine::GraphicRaycaster>();
    root.AddComponent<engine::CanvasGroup>();
}

engine::Text& Label(engine::SceneObject& parent, const std::string& name, const std::string& text, int fontSize,
                    engine::Vector2 size, engine::Vector3 position) {
    engine::SceneObject& o = Child(parent, name, size, position);
    auto& t = o.AddComponent<engine::Text>();
    t.SetText(text);
    t.SetFontSize(fontSize);
    t.SetAlignment(engine::TextAnchor::MiddleCenter);
    // Labels let pointer rays through, so a caption does not take the pointer from the button
    // under it.
    t.raycastTarget = false;
    return t;
}

engine::Image& Panel(engine::SceneObject& parent, const std::string& name, engine::Color color, engine::Vector2 size,
                     engine::Vector3 position) {
    engine::SceneObject& o = Child(parent, name, size, position);
    auto& image = o.AddComponent<engine::Image>();
    // The image's raycastTarget is left as it is; a caller that wants a purely decorative panel
    // clears it, as the tile's glow does.
    image.color = color;
    return image;
}

engine::MeshPtr Quad() {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "Quad";
    mesh->SetVertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
    mesh->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // Both triangles share the diagonal from corner 0 to corner 2 and run in the same direction,
    // so they face the same side. The quad is centred on its origin and takes its final size from
    // the object's scale.
    mesh->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    return mesh;
}

}  // namespace ui::build
