/*
 * Lays out a row or column one axis at a time, axis 0 being x and axis 1 being y. Arrange and
 * CalculateSizes both take their children from ForEachChild and their sizes from ChildSizes, so
 * what a group reports upwards agrees with what it places. For a child the group controls,
 * ChildSizes asks LayoutRebuilder::GetSizes, which may call CalculateSizes on the child's own
 * group, so measuring recurses down nested groups.
 */
#include "engine/LayoutGroup.h"

#include <algorithm>

#include "engine/ComponentCast.h"
#include "engine/LayoutElement.h"
#include "engine/LayoutRebuilder.h"
#include "engine/SceneObject.h"

namespace engine {

void LayoutGroup::Awake() { RectTransform::Ensure(gameObject()); }

void LayoutGroup::LateUpdate() {
    // Rebuild walks the whole subtree, so a nested group that also started one would repeat the
    // work.
    if (LayoutRebuilder::IsTopmost(*this)) LayoutRebuilder::Rebuild(gameObject());
}

template <typename F>
void HorizontalOrVerticalLayoutGroup::ForEachChild(F&& f) const {
    for (SceneObject* child : gameObject().children()) {
        if (!child->activeInHierarchy()) continue;
        RectTransform* rt = FirstComponent<RectTransform>(*child);
        if (!rt) continue;
        const LayoutElement* e = FirstComponent<LayoutElement>(*child);
        // A LayoutElement that is switched off cannot take its object out of the layout.
        if (e && e->enabled() && e->ignoreLayout) continue;
        f(*rt);
    }
}

LayoutSizes HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform& child, int axis) const {
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    LayoutSizes s;
    if (control) {
        s = LayoutRebuilder::GetSizes(child, static_cast<RectTransform::Axis>(axis));
    } else {
        // Equal minimum and preferred sizes keep the cell of an uncontrolled child from shrinking
        // below the child.
        const float own = child.size()[axis];
        s = LayoutSizes{own, own, 0.0f};
    }
    if (expand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

LayoutSizes HorizontalOrVerticalLayoutGroup::CalculateSizes(RectTransform::Axis a) const {
    const int axis = static_cast<int>(a);
    // True when this axis is the one the children follow each other on: y for a column, x for a
    // row.
    const bool along = (axis == 1) == vertical_;
    const float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    LayoutSizes total;
    int count = 0;
    ForEachChild([&](const RectTransform& child) {
        const LayoutSizes s = ChildSizes(child, axis);
        if (along) {
            total.min += s.min;
            total.preferred += s.preferred;
            total.flexible += s.flexible;
        } else {
            total.min = std::max(total.min, s.min);
            total.preferred = std::max(total.preferred, s.preferred);
            total.flexible = std::max(total.flexible, s.flexible);
        }
        ++count;
    });
    // Three children with spacing 10 have two gaps, 20 in all; across the row there are none.
    const float gaps = along && count > 1 ? spacing * static_cast<float>(count - 1) : 0.0f;
    total.min += pad + gaps;
    total.preferred = std::max(total.min, total.preferred + pad + gaps);
    return total;
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
    Arrange(0);
    Arrange(1);
}

void HorizontalOrVerticalLayoutGroup::Arrange(int axis) {
    const RectTransform* self = FirstComponent<RectTransform>(gameObject());
    if (!self) return;
    const Rect r = self->rect();
    const float size = r.size()[axis];
    const float padStart = axis == 0 ? padding.left : padding.top;
    const float inner = size - (axis == 0 ? padding.horizontal() : padding.vertical());
    const float align = axis == 0 ? HorizontalFraction(childAlignment) : VerticalFraction(childAlignment);
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool along = (axis == 1) == vertical_;

    // `start` runs from the left (x) or the top (y) edge of the rectangle.
    auto place = [&](RectTransform& child, float start, float extent) {
        // The whole position is read and written back, so the coordinate on the other axis is
        // carried through unchanged.
        Vector3 p = child.transform().localPosition();
        child.sizeDelta[axis] = extent;
        if (axis == 0) {
            child.anchorMin.x = child.anchorMax.x = 0.0f;
            p.x = r.xMin() + start + child.pivot.x * extent;
        } else {
            child.anchorMin.y = child.anchorMax.y = 1.0f;
            // y points up while start counts down from the top, so the pivot's distance is taken
            // from the child's upper edge: start 10, extent 40 and pivot 0.5 give yMax - 30.
            p.y = r.yMax() - start - (1.0f - child.pivot.y) * extent;
        }
        child.transform().SetLocalPosition(p);
    };

    if (!along) {
        ForEachChild([&](RectTransform& child) {
            const LayoutSizes s = ChildSizes(child, axis);
            // The minimum wins over the inner room, so a child may stick out of the padding. With
            // inner 100, minimum 20 and preferred 60 the room is 60, or 100 if the child is
            // flexible and padding is not negative.
            const float room = std::max(s.min, std::min(inner, s.flexible > 0.0f ? size : s.preferred));
            const float start = padStart + (inner - room) * align;
            if (control) {
                place(child, start, room);
            } else {
                const float own = child.size()[axis];
                place(child, start + (room - own) * align, own);
            }
        });
        return;
    }

    // The totals already contain padding and gaps, so they are compared with the full size below,
    // not with inner.
    const LayoutSizes total = CalculateSizes(static_cast<RectTransform::Axis>(axis));
    float pos = padStart;
    float perFlexible = 0.0f;
    const float surplus = size - total.preferred;
    if (surplus > 0.0f) {
        if (total.flexible > 0.0f) {
            // A surplus of 90 shared by flexible values 1 and 2 gives them 30 and 60. The row then
            // fills the rectangle, so there is nothing left to align.
            perFlexible = surplus / total.flexible;
        } else {
            pos = padStart + surplus * align;
        }
    }
    float towardsPreferred = 0.0f;
    if (total.preferred != total.min) {
        // The check above avoids dividing by zero. Size 150 between totals 100 and 200 gives 0.5,
        // so a child of 20 to 60 gets 40; below the total minimum the result is 0 and the row
        // overflows.
        towardsPreferred = std::clamp((size - total.min) / (total.preferred - total.min), 0.0f, 1.0f);
    }
    ForEachChild([&](RectTransform& child) {
        const LayoutSizes s = ChildSizes(child, axis);
        const float cell = s.min + (s.preferred - s.min) * towardsPreferred + s.flexible * perFlexible;
        if (control) {
            place(child, pos, cell);
        } else {
            const float own = child.size()[axis];
            place(child, pos + (cell - own) * align, own);
        }
        // Advances by the cell, not by the child's own size, so an uncontrolled child does not
        // shift those after it.
        pos += cell + spacing;
    });
}

}  // namespace engine
