#include "engine/GraphicRaycaster.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {

constexpr float kCoplanar = 1e-4f;       // metres
constexpr float kSameFacing = 0.99999f;  // cosine

struct Walk {
    const Ray& ray;
    const Camera* camera;
    GraphicRaycaster& caster;
    const Canvas& canvas;
    Vector3 canvasNormal;
    Vector3 canvasPoint;
    float canvasDistance;  // NaN when the ray runs along the canvas plane
    bool ignoreReversed;
    std::vector<RaycastResult>& results;
    int depth = 0;

    void TryHit(Graphic& g, const CanvasGroup::State& groups) {
        const int myDepth = depth++;
        if (!g.raycastTarget || !groups.blocksRaycasts) return;
        const auto* rt = g.GetComponent<RectTransform>();
        if (!rt) return;
        const Rect r = rt->rect();
        if (!(r.width > 0.0f) || !(r.height > 0.0f)) return;
        const Transform& t = g.transform();
        const Vector3 normal = t.forward();
        const float along = glm::dot(normal, ray.direction);
        if (ignoreReversed && !(along > 0.0f)) return;
        if (std::fabs(along) < 1e-6f) return;
        const Vector3 position = t.position();
        float distance;
        if (!std::isnan(canvasDistance) && glm::dot(normal, canvasNormal) > kSameFacing &&
            std::fabs(glm::dot(canvasNormal, position - canvasPoint)) <= kCoplanar) {
            distance = canvasDistance;
        } else {
            distance = glm::dot(normal, position - ray.origin) / along;
        }
        if (!(distance >= 0.0f)) return;
        if (camera) {
            const float ahead = glm::dot(position - camera->transform().position(), camera->transform().forward());
            if (ahead > camera->farClipPlane) return;
        }
        const Vector3 point = ray.GetPoint(distance);
        const Vector3 local = t.InverseTransformPoint(point);
        if (!r.Contains({local.x, local.y})) return;
        RaycastResult hit;
        hit.gameObject = Handle<SceneObject>(g.gameObject());
        hit.module = Handle<BaseRaycaster>(caster);
        hit.distance = distance;
        hit.worldPosition = point;
        hit.worldNormal = -normal;
        hit.sortingOrder = canvas.sortingOrder;
        hit.depth = myDepth;
        results.push_back(std::move(hit));
    }

    void Node(SceneObject& o, CanvasGroup::State groups) {
        if (!o.activeInHierarchy()) return;
        CanvasGroup::State own;
        if (CanvasGroup::Apply(o, own)) {
            groups = own;  // a group here ignores those above
        } else {
            groups.alpha *= own.alpha;
            groups.interactable = groups.interactable && own.interactable;
            groups.blocksRaycasts = groups.blocksRaycasts && own.blocksRaycasts;
        }
        for (std::size_t i = 0; i < o.componentCount(); ++i) {
            auto* g = dynamic_cast<Graphic*>(o.GetComponentAt(i));
            if (g && g->isActiveAndEnabled() && !g->destroying()) TryHit(*g, groups);
        }
        for (SceneObject* child : o.children()) {
            const Canvas* nested = child->GetComponent<Canvas>();
            if (nested && nested->enabled()) continue;
            Node(*child, groups);
        }
    }
};

}  // namespace

Camera* GraphicRaycaster::eventCamera() const {
    const Canvas* canvas = GetComponent<Canvas>();
    return canvas ? canvas->eventCamera() : nullptr;
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
    const Canvas* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->isActiveAndEnabled()) return;
    Ray ray;
    if (!PointerRay(eventData, ray)) return;
    const Transform& ct = canvas->transform();
    const Vector3 canvasNormal = ct.forward();
    const Vector3 canvasPoint = ct.position();
    const float along = glm::dot(canvasNormal, ray.direction);
    const float canvasDistance =
        std::fabs(along) < 1e-6f ? std::nanf("") : glm::dot(canvasNormal, canvasPoint - ray.origin) / along;

    SceneObject& root = gameObject();
    CanvasGroup::State above;
    if (SceneObject* parent = root.parent()) above = CanvasGroup::Effective(*parent);
    const std::size_t first = results.size();
    Walk walk{ray, eventCamera(), *this, *canvas, canvasNormal, canvasPoint, canvasDistance,
              ignoreReversedGraphics, results};
    walk.Node(root, above);
    // Drawn later is in front: the canvas's hits front-most first.
    std::reverse(results.begin() + static_cast<std::ptrdiff_t>(first), results.end());
}

}  // namespace engine
