/*
 * Finds which graphics of one canvas a pointer ray crosses. Raycast builds the ray, finds the
 * topmost enabled canvas and walks its whole tree once, carrying transforms and canvas group state
 * down by value. Graphics of other canvases in the tree are counted but not tested, so that depth
 * numbers agree between the ray casters of one tree. Hits are appended to the shared result list,
 * and the new part is then reversed.
 */
#include "engine/GraphicRaycaster.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentCast.h"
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

// Holds references to Raycast's locals and arguments, so it must not outlive that call.
struct Walk {
    const Ray& ray;
    const Camera* camera;
    GraphicRaycaster& caster;
    const Canvas& canvas;  // hits only for this canvas's own graphics
    Canvas& root;
    Vector3 canvasNormal;
    Vector3 canvasPoint;
    float canvasDistance;  // NaN when the ray runs along the canvas plane
    bool ignoreReversed;
    std::vector<RaycastResult>& results;
    int depth = 0;

    // `world` and `rotation`: the graphic's object to world, built down the walk.
    void TryHit(Graphic& g, const CanvasGroup::State& groups, const Matrix4& world, const Quaternion& rotation) {
        // Taken before any early return: a graphic that can't be hit still uses up a number, which
        // keeps depth equal to draw order.
        const int myDepth = depth++;
        if (!g.raycastTarget || !groups.blocksRaycasts) return;
        const auto* rt = FirstComponent<RectTransform>(g.gameObject());
        if (!rt) return;
        const Rect r = rt->rect();
        // Written as a negated test so that a NaN size is rejected along with zero and negative
        // ones.
        if (!(r.width > 0.0f) || !(r.height > 0.0f)) return;
        const Vector3 normal = rotation * Vec3::Forward;
        const float along = glm::dot(normal, ray.direction);
        if (ignoreReversed && !(along > 0.0f)) return;
        // The ray runs almost along the graphic's plane, and the division by `along` below would
        // blow up.
        if (std::fabs(along) < 1e-6f) return;
        const Vector3 position = Vector3(world[3]);
        float distance;
        // Rounding could give a button and its panel slightly different distances and so decide
        // their order. Taking the canvas's own value makes them tie, and the sort goes on to
        // depth.
        if (!std::isnan(canvasDistance) && glm::dot(normal, canvasNormal) > kSameFacing &&
            std::fabs(glm::dot(canvasNormal, position - canvasPoint)) <= kCoplanar) {
            distance = canvasDistance;
        } else {
            // Ray against plane: with the plane 5 ahead along the normal and `along` 0.5, the ray
            // travels 5 / 0.5 = 10.
            distance = glm::dot(normal, position - ray.origin) / along;
        }
        if (!(distance >= 0.0f)) return;
        if (camera) {
            // Measures the graphic's own position, not the point hit, along the camera's forward
            // axis. Without a camera there is no far limit.
            const float ahead = glm::dot(position - camera->transform().position(), camera->transform().forward());
            if (ahead > camera->farClipPlane) return;
        }
        const Vector3 point = ray.GetPoint(distance);
        // Back in the graphic's own space the rectangle is axis-aligned, so rotation and scale
        // need no special case.
        const Vector3 local = Vector3(glm::inverse(world) * Vector4(point, 1.0f));
        if (!r.Contains({local.x, local.y})) return;
        RaycastResult hit;
        hit.gameObject = Handle<SceneObject>(g.gameObject());
        hit.module = Handle<BaseRaycaster>(caster);
        hit.distance = distance;
        hit.worldPosition = point;
        hit.worldNormal = -normal;
        hit.sortingOrder = root.sortingOrder;
        hit.depth = myDepth;
        hit.rootCanvas = Handle<Canvas>(root);
        results.push_back(std::move(hit));
    }

    // Depth counts every graphic of the root's tree, so a nested canvas's
    // graphics sort among the root's by draw order.
    void Node(SceneObject& o, CanvasGroup::State groups, const Canvas* drawnIn, const Matrix4& parentWorld,
              const Quaternion& parentRotation) {
        // Ends the whole subtree; its graphics take no depth numbers.
        if (!o.activeInHierarchy()) return;
        const Transform& t = o.transform();
        const Matrix4 world = parentWorld * t.localMatrix();
        const Quaternion rotation = glm::normalize(parentRotation * t.localRotation());
        CanvasGroup::State own;
        if (CanvasGroup::Apply(o, own)) {
            groups = own;  // a group here ignores those above
        } else {
            // `groups` is a copy, so this reaches the object's own graphics and its descendants
            // but not its siblings. Nested alphas of 0.5 and 0.5 give 0.25.
            groups.alpha *= own.alpha;
            groups.interactable = groups.interactable && own.interactable;
            groups.blocksRaycasts = groups.blocksRaycasts && own.blocksRaycasts;
        }
        for (std::size_t i = 0; i < o.componentCount(); ++i) {
            auto* g = ComponentAs<Graphic>(o.GetComponentAt(i));
            if (!g || !g->isActiveAndEnabled() || g->destroying()) continue;
            if (drawnIn == &canvas) {
                TryHit(*g, groups, world, rotation);
            } else {
                ++depth;
            }
        }
        for (SceneObject* child : o.children()) {
            // An enabled canvas takes over the graphics from its object down; a disabled one
            // leaves them with the canvas above.
            const Canvas* nested = FirstComponent<Canvas>(*child);
            Node(*child, groups, nested && nested->enabled() ? nested : drawnIn, world, rotation);
        }
    }
};

}  // namespace

Camera* GraphicRaycaster::eventCamera() const {
    const Canvas* canvas = FirstComponent<Canvas>(gameObject());
    return canvas ? canvas->eventCamera() : nullptr;
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
    Canvas* canvas = FirstComponent<Canvas>(gameObject());
    if (!canvas || !canvas->isActiveAndEnabled()) return;
    Ray ray;
    if (!PointerRay(eventData, ray)) return;
    const Transform& ct = canvas->transform();
    const Vector3 canvasNormal = ct.forward();
    const Vector3 canvasPoint = ct.position();
    const float along = glm::dot(canvasNormal, ray.direction);
    // NaN marks a ray parallel to the canvas, and TryHit then works out each graphic's distance
    // separately.
    const float canvasDistance =
        std::fabs(along) < 1e-6f ? std::nanf("") : glm::dot(canvasNormal, canvasPoint - ray.origin) / along;

    // The walk starts at the root canvas: depth and the canvas groups run
    // down from there.
    Canvas* root = canvas;
    // No break at the first match: the loop runs to the top, so the highest enabled canvas wins.
    for (SceneObject* o = gameObject().parent(); o; o = o->parent()) {
        Canvas* c = FirstComponent<Canvas>(*o);
        if (c && c->enabled()) root = c;
    }
    SceneObject& top = root->gameObject();
    CanvasGroup::State above;
    Matrix4 parentWorld(1.0f);
    Quaternion parentRotation = Quat::Identity();
    // The walk starts at `top`, so whatever its ancestors contribute has to be put in beforehand.
    if (SceneObject* parent = top.parent()) {
        above = CanvasGroup::Effective(*parent);
        parentWorld = parent->transform().localToWorldMatrix();
        parentRotation = parent->transform().rotation();
    }
    // Earlier ray casters' hits may already be in the list; only those from here on are reversed.
    const std::size_t first = results.size();
    Walk walk{ray, eventCamera(), *this, *canvas, *root, canvasNormal, canvasPoint, canvasDistance,
              ignoreReversedGraphics, results};
    walk.Node(top, above, root, parentWorld, parentRotation);
    // Drawn later is in front: the canvas's hits front-most first.
    std::reverse(results.begin() + static_cast<std::ptrdiff_t>(first), results.end());
}

}  // namespace engine
