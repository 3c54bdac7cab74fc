/*
 * Gathers the graphics of one canvas and the canvases of the engine, both in draw order. Graphics
 * come from a depth-first walk that takes an object's own before its children's. Canvases come
 * from the registry that OnEnable and OnDisable maintain, and are then sorted. Both lists hold
 * plain pointers that own nothing.
 */
#include "engine/Canvas.h"

#include "engine/ComponentCast.h"
#include "engine/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Graphic.h"
#include "engine/RectTransform.h"

namespace engine {

namespace {

// A switched-on canvas below the root starts a tree of its own.
bool StartsOwnCanvas(const SceneObject& o) {
    const Canvas* c = FirstComponent<Canvas>(o);
    return c && c->enabled();
}

void CollectGraphics(const SceneObject& o, std::vector<Graphic*>& out) {
    // An inactive object ends the walk for its whole subtree.
    if (!o.activeInHierarchy()) return;
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        auto* g = ComponentAs<Graphic>(o.GetComponentAt(i));
        if (g && g->isActiveAndEnabled() && !g->destroying()) out.push_back(g);
    }
    for (const SceneObject* child : o.children()) {
        // Only children are tested, so the canvas the walk starts from does not stop itself. A
        // switched-off nested canvas does not cut the tree: its graphics count for the canvas
        // above.
        if (!StartsOwnCanvas(*child)) CollectGraphics(*child, out);
    }
}

}  // namespace

Camera* Canvas::eventCamera() const {
    if (Camera* c = worldCamera.get()) return c;
    return Camera::main(engine());
}

void Canvas::GetGraphics(std::vector<Graphic*>& out) const {
    out.clear();
    CollectGraphics(gameObject(), out);
}

void Canvas::CanvasesInSortingOrder(Engine& engine, std::vector<Canvas*>& out) {
    out.clear();
    engine.Facility<ComponentRegistry<Canvas>>().ForEach([&](Canvas& c) {
        if (c.isActiveAndEnabled()) out.push_back(&c);
    });
    for (std::size_t i = 1; i < out.size(); ++i) {
        Canvas* c = out[i];
        std::size_t j = i;
        // The strict comparison keeps equal orders in registry order: 1, 0, 1 becomes 0, 1, 1 with
        // the first 1 still ahead of the last.
        while (j > 0 && out[j - 1]->sortingOrder > c->sortingOrder) {
            out[j] = out[j - 1];
            --j;
        }
        out[j] = c;
    }
}

void Canvas::Awake() { RectTransform::Ensure(gameObject()); }

void Canvas::OnEnable() { engine().Facility<ComponentRegistry<Canvas>>().Add(*this, registryOrder_); }

void Canvas::OnDisable() { engine().Facility<ComponentRegistry<Canvas>>().Remove(*this); }

}  // namespace engine
