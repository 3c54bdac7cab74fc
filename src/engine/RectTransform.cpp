/*
 * Computes a rectangle from anchors, pivot and sizeDelta against the parent's rectangle, with the
 * pivot as local origin. The position is stored only as the transform's local position, so
 * anchoredPosition() depends on the parent's rectangle at the time of the call.
 */
#include "engine/RectTransform.h"

#include "engine/ComponentCast.h"
#include "engine/SceneObject.h"

namespace engine {

RectTransform* RectTransform::parentRect() const {
    SceneObject* parent = gameObject().parent();
    return parent ? FirstComponent<RectTransform>(*parent) : nullptr;
}

Rect RectTransform::rect() const {
    Vector2 s = sizeDelta;
    // Under a parent 200 wide, anchors 0 and 1 with sizeDelta -20 give 180; equal anchors leave
    // sizeDelta as the size.
    if (const RectTransform* p = parentRect()) s += p->size() * (anchorMax - anchorMin);
    return Rect{-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vector2 RectTransform::AnchorReference() const {
    const RectTransform* p = parentRect();
    if (!p) return Vector2(0.0f);
    const Rect pr = p->rect();
    // The pivot picks the point between the anchors: for a parent from -100 to 100, anchors 0 and
    // 1 and pivot 0.5 give 0.
    return pr.min() + pr.size() * (anchorMin + (anchorMax - anchorMin) * pivot);
}

Vector2 RectTransform::anchoredPosition() const {
    const Vector3& local = transform().localPosition();
    return Vector2(local.x, local.y) - AnchorReference();
}

void RectTransform::SetAnchoredPosition(const Vector2& position) {
    const Vector2 at = AnchorReference() + position;
    const Vector3& local = transform().localPosition();
    transform().SetLocalPosition({at.x, at.y, local.z});
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float value) {
    const int i = static_cast<int>(axis);
    float parentSize = 0.0f;
    if (const RectTransform* p = parentRect()) parentSize = p->size()[i];
    // Solves rect() for sizeDelta: 150 wanted, parent 200, anchors 0.25 and 0.75 give 50.
    sizeDelta[i] = value - parentSize * (anchorMax[i] - anchorMin[i]);
}

void RectTransform::GetLocalCorners(std::array<Vector3, 4>& corners) const {
    const Rect r = rect();
    // Clockwise from the lower left, with y up.
    corners[0] = {r.xMin(), r.yMin(), 0.0f};
    corners[1] = {r.xMin(), r.yMax(), 0.0f};
    corners[2] = {r.xMax(), r.yMax(), 0.0f};
    corners[3] = {r.xMax(), r.yMin(), 0.0f};
}

void RectTransform::GetWorldCorners(std::array<Vector3, 4>& corners) const {
    GetLocalCorners(corners);
    const Matrix4 m = transform().localToWorldMatrix();
    for (auto& c : corners) c = Vector3(m * Vector4(c, 1.0f));
}

RectTransform& RectTransform::Ensure(SceneObject& object) {
    // Reuses an existing one, so repeated calls don't add a second.
    if (RectTransform* r = FirstComponent<RectTransform>(object)) return *r;
    return object.AddComponent<RectTransform>();
}

}  // namespace engine
