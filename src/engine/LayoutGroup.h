#pragma once
// Horizontal and vertical layout groups: place the active children of the
// object (those with a RectTransform and not ignoring layout) in a row or a
// column inside the object's rectangle, after `padding`, `spacing` apart.
//
// Along the row, each child's cell is between its minimum and preferred
// size as the room allows; room beyond the preferred total goes to the
// flexible children in proportion, or, when none is flexible, the whole
// row moves within the rectangle by childAlignment. Across the row a child
// gets the inner room clamped between its minimum and (flexible: the whole
// rectangle, else) its preferred size, placed by childAlignment.
//
// A child's sizes: with childControlWidth/Height the group sizes it, from
// its LayoutElement and its own layout group; without, the child keeps its
// size, which is also its minimum and preferred, and sits in its cell by
// childAlignment. childForceExpand makes every child at least flexible 1.
// The group sets the laid-out children's anchors to its upper-left corner.
//
// Layout is rebuilt every LateUpdate and by
// LayoutRebuilder::ForceRebuildLayoutImmediate.
#include "engine/Component.h"
#include "engine/RectTransform.h"
#include "engine/TextAnchor.h"

namespace engine {

struct RectOffset {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

struct LayoutSizes {
    float min = 0.0f;
    float preferred = 0.0f;
    float flexible = 0.0f;
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Places the children.
    virtual void SetLayout() = 0;
    // What the group needs along an axis, for a group above that sizes it.
    virtual LayoutSizes CalculateSizes(RectTransform::Axis axis) const = 0;

protected:
    void Awake() override;
    void LateUpdate() override;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.0f;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = false;
    bool childControlHeight = false;

    void SetLayout() override;
    LayoutSizes CalculateSizes(RectTransform::Axis axis) const override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    template <typename F>
    void ForEachChild(F&& f) const;
    LayoutSizes ChildSizes(const RectTransform& child, int axis) const;
    void Arrange(int axis);

    bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

}  // namespace engine
