#pragma once
// The rectangle of a UI element, in the plane of its object's Transform
// (local x right, y up; the element faces along local +z, away from the
// viewer). The Transform's local position is where the pivot sits in the
// parent; the rectangle lies around it:
//
//   size = sizeDelta + parent size × (anchorMax − anchorMin)
//   rect = (−pivot × size, size)            in local units
//
// so anchors that stretch make an element follow its parent's size. The
// parent is the nearest RectTransform on the parent object, if any.
#include <array>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Rect.h"

namespace engine {

class RectTransform : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100.0f, 100.0f};

    Rect rect() const;
    Vector2 size() const { return rect().size(); }
    // The RectTransform of the parent object, or nullptr.
    RectTransform* parentRect() const;

    // The pivot's offset from the point the anchors give in the parent's
    // rectangle; reads and writes the Transform's local x and y.
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(const Vector2& position);
    // Makes the size along the axis `size`, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // Lower-left, upper-left, upper-right, lower-right.
    void GetLocalCorners(std::array<Vector3, 4>& corners) const;
    void GetWorldCorners(std::array<Vector3, 4>& corners) const;

    // The object's RectTransform, added when it has none.
    static RectTransform& Ensure(SceneObject& object);

private:
    Vector2 AnchorReference() const;
};

}  // namespace engine
