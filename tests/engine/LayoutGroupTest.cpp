/*
 * Checks where layout groups and aspect ratio fitters put rectangles, and how a rectangle follows
 * its anchors, pivot and transform. The tests build small parent and child trees, run the layout
 * either by a forced rebuild or by a whole frame, and compare each child's place as a Box measured
 * from the parent's top left corner. Tables of cases cover the sizing rules; single tests cover
 * skipped children, nested groups and the moment in the frame at which a change takes effect.
 */
#include "engine/LayoutGroup.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/AspectRatioFitter.h"
#include "engine/LayoutElement.h"
#include "engine/LayoutRebuilder.h"
#include "engine/RectTransform.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// A child's place in its parent's rectangle: from the parent's left and top edges.
struct Box {
    float left, top, width, height;
};

// A negative layout value means unset. A child with all six unset gets no LayoutElement, so only
// its own size describes it.
struct ChildSpec {
    Vector2 size{50, 20};
    float minWidth = -1, preferredWidth = -1, flexibleWidth = -1;
    float minHeight = -1, preferredHeight = -1, flexibleHeight = -1;
};

// The cases fill this by position, so the order of the fields must stay as it is. Padding is given
// as left, right, top, bottom: {0, 0, 10, 0} pads the top only.
struct GroupSpec {
    RectOffset padding;
    float spacing = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool controlWidth = false, controlHeight = false;
    bool expandWidth = true, expandHeight = true;
};

struct Case {
    const char* name;
    bool vertical;
    Vector2 parentSize;
    GroupSpec group;
    std::vector<ChildSpec> children;
    std::vector<Box> expected;
};

class LayoutGroupTest : public EngineTest {
protected:
    RectTransform& MakeRect(const char* name, Vector2 size, SceneObject* parent = nullptr) {
        auto& rt = engine.CreateObject(name, parent).AddComponent<RectTransform>();
        rt.sizeDelta = size;
        return rt;
    }

    // The local position is that of the child's pivot, and rect() is relative to the pivot, so
    // their sum gives an edge in the parent's space. There y points up, hence the top distance is
    // taken down from yMax. With a 300 wide parent of pivot 0.25, xMin is -75; a centred child 50
    // wide at x = -50 gives -50 - 25 + 75 = 0. Rotation and scale of the child are not considered.
    static Box BoxOf(const RectTransform& child) {
        const Rect parent = child.parentRect()->rect();
        const Rect own = child.rect();
        const Vector3 p = child.transform().localPosition();
        return Box{p.x + own.xMin() - parent.xMin(), parent.yMax() - (p.y + own.yMax()), own.width, own.height};
    }

    static void ExpectBox(const RectTransform& child, const Box& want) {
        const Box got = BoxOf(child);
        EXPECT_NEAR(got.left, want.left, 1e-3f);
        EXPECT_NEAR(got.top, want.top, 1e-3f);
        EXPECT_NEAR(got.width, want.width, 1e-3f);
        EXPECT_NEAR(got.height, want.height, 1e-3f);
    }
};

HorizontalOrVerticalLayoutGroup& AddGroup(SceneObject& o, bool vertical, const GroupSpec& g) {
    HorizontalOrVerticalLayoutGroup* group = nullptr;
    if (vertical) {
        group = &o.AddComponent<VerticalLayoutGroup>();
    } else {
        group = &o.AddComponent<HorizontalLayoutGroup>();
    }
    group->padding = g.padding;
    group->spacing = g.spacing;
    group->childAlignment = g.alignment;
    group->childControlWidth = g.controlWidth;
    group->childControlHeight = g.controlHeight;
    group->childForceExpandWidth = g.expandWidth;
    group->childForceExpandHeight = g.expandHeight;
    return *group;
}

TEST_F(LayoutGroupTest, ChildrenArePlacedByPaddingSpacingAlignmentAndSizes) {
    // Three children of 50 by 20 without layout elements.
    const std::vector<ChildSpec> three(3);
    // Where sizes are not controlled, only positions change. By default the spare 300 - 150 is
    // split three ways, giving cells of 100 with each child at its cell's upper left. Centred with
    // spacing 10, the content is 170 wide and starts at (300 - 170) / 2 = 65. At the lower right
    // it is 160 wide and ends at 300 - 20, so it starts at 120. In the centred column the inner
    // height is 290 and the content 80, so the first top is 10 + 105 = 115.
    const Case cases[] = {
        {"row, defaults: cells share the room, children keep their size",
         false, {300, 100}, {}, three,
         {{0, 0, 50, 20}, {100, 0, 50, 20}, {200, 0, 50, 20}}},
        {"row, no expansion, centred, spaced",
         false, {300, 100}, {{}, 10, TextAnchor::MiddleCenter, false, false, false, false}, three,
         {{65, 40, 50, 20}, {125, 40, 50, 20}, {185, 40, 50, 20}}},
        {"row, padding, lower right",
         false, {300, 100}, {{10, 20, 5, 15}, 5, TextAnchor::LowerRight, false, false, false, false}, three,
         {{120, 65, 50, 20}, {175, 65, 50, 20}, {230, 65, 50, 20}}},
        {"row, sized from layout elements with flexible shares",
         false, {300, 100}, {{}, 0, TextAnchor::UpperLeft, true, false, true, true},
         {{{50, 20}, -1, 40, -1}, {{50, 20}, 30, 60, 2}, {}},
         {{0, 0, 90, 20}, {90, 0, 160, 20}, {250, 0, 50, 20}}},
        {"row, too narrow for preferred: between minimum and preferred",
         false, {300, 100}, {{}, 0, TextAnchor::UpperLeft, true, false, false, false},
         {{{50, 20}, 50, 150}, {{50, 20}, 50, 150}, {{50, 20}, 50, 150}},
         {{0, 0, 100, 20}, {100, 0, 100, 20}, {200, 0, 100, 20}}},
        {"row, narrower than the minimum: children overflow at minimum",
         false, {80, 100}, {{}, 0, TextAnchor::UpperLeft, true, false, false, false},
         {{{50, 20}, 50, 150}, {{50, 20}, 50, 150}},
         {{0, 0, 50, 20}, {50, 0, 50, 20}}},
        {"row, heights controlled and expanded fill the inner height",
         false, {300, 100}, {{0, 0, 10, 10}, 0, TextAnchor::UpperLeft, false, true, false, true}, {{}},
         {{0, 10, 50, 80}}},
        {"row, heights controlled, not expanded: preferred height, aligned",
         false, {300, 100}, {{}, 0, TextAnchor::MiddleLeft, false, true, false, false},
         {{{50, 20}, -1, -1, -1, -1, 30}},
         {{0, 35, 50, 30}}},
        {"column, defaults",
         true, {100, 300}, {}, three,
         {{0, 0, 50, 20}, {0, 100, 50, 20}, {0, 200, 50, 20}}},
        {"column, centred with top padding and spacing",
         true, {100, 300}, {{0, 0, 10, 0}, 10, TextAnchor::MiddleCenter, false, false, false, false}, three,
         {{25, 115, 50, 20}, {25, 145, 50, 20}, {25, 175, 50, 20}}},
    };
    // Where widths are controlled, preferred widths 40, 60 and 0 leave 200 spare; forced expansion
    // counts an unset flexible share as 1, so shares 1, 2, 1 add 50, 100 and 50 to give 90, 160
    // and 50. With minimum 150 and preferred 450 in 300, each child gets the same fraction, (300 -
    // 150) / (450 - 150) = 0.5, of its way from 50 to 150, which is 100. Below the minimum that
    // fraction stays at 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform& parent = MakeRect("Group", c.parentSize);
        parent.pivot = {0.25f, 0.75f};  // the result must not depend on the pivots
        AddGroup(parent.gameObject(), c.vertical, c.group);
        std::vector<RectTransform*> kids;
        for (const ChildSpec& k : c.children) {
            RectTransform& child = MakeRect("Child", k.size, &parent.gameObject());
            child.pivot = {0.5f, 0.5f};
            // One set value is enough to add the element; the others are copied as -1 and stay
            // unset on it.
            if (k.minWidth >= 0 || k.preferredWidth >= 0 || k.flexibleWidth >= 0 || k.minHeight >= 0 ||
                k.preferredHeight >= 0 || k.flexibleHeight >= 0) {
                auto& e = child.gameObject().AddComponent<LayoutElement>();
                e.minWidth = k.minWidth;
                e.preferredWidth = k.preferredWidth;
                e.flexibleWidth = k.flexibleWidth;
                e.minHeight = k.minHeight;
                e.preferredHeight = k.preferredHeight;
                e.flexibleHeight = k.flexibleHeight;
            }
            kids.push_back(&child);
        }
        LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
        // Stops the test before the loop below could index past the end of the expected boxes.
        ASSERT_EQ(kids.size(), c.expected.size());
        for (std::size_t i = 0; i < kids.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectBox(*kids[i], c.expected[i]);
        }
        // Takes the children along, so the next case starts without leftovers.
        engine.DestroyImmediate(parent.gameObject());
    }
}

TEST_F(LayoutGroupTest, InactiveAndIgnoringChildrenAreLeftOut) {
    RectTransform& parent = MakeRect("Group", {300, 100});
    AddGroup(parent.gameObject(), false, {{}, 10, TextAnchor::UpperLeft, false, false, false, false});
    RectTransform& a = MakeRect("A", {50, 20}, &parent.gameObject());
    RectTransform& hidden = MakeRect("Hidden", {50, 20}, &parent.gameObject());
    hidden.gameObject().SetActive(false);
    RectTransform& free = MakeRect("Free", {50, 20}, &parent.gameObject());
    free.gameObject().AddComponent<LayoutElement>().ignoreLayout = true;
    free.transform().SetLocalPosition({7, 8, 9});
    RectTransform& b = MakeRect("B", {50, 20}, &parent.gameObject());

    LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
    ExpectBox(a, {0, 0, 50, 20});
    // 60 is A's width plus one spacing of 10. Counting either skipped child would move B to 120.
    ExpectBox(b, {60, 0, 50, 20});
    EXPECT_EQ(free.transform().localPosition(), Vector3(7, 8, 9));
}

TEST_F(LayoutGroupTest, AGroupSizesANestedGroupByWhatItNeeds) {
    // Column (controls heights) > Row (padding 5, controls heights) > two cells
    RectTransform& column = MakeRect("Column", {200, 300});
    AddGroup(column.gameObject(), true, {{}, 0, TextAnchor::UpperLeft, false, true, false, false});
    RectTransform& row = MakeRect("Row", {200, 10}, &column.gameObject());
    AddGroup(row.gameObject(), false, {{5, 5, 5, 5}, 0, TextAnchor::UpperLeft, false, true, false, false});
    RectTransform& low = MakeRect("Low", {50, 10}, &row.gameObject());
    low.gameObject().AddComponent<LayoutElement>().preferredHeight = 30;
    RectTransform& high = MakeRect("High", {50, 10}, &row.gameObject());
    high.gameObject().AddComponent<LayoutElement>().preferredHeight = 40;
    RectTransform& below = MakeRect("Below", {200, 10}, &column.gameObject());
    below.gameObject().AddComponent<LayoutElement>().preferredHeight = 25;

    // Only the outer group is rebuilt, yet the inner cells must be placed too. The row needs its
    // tallest cell plus padding, 5 + 40 + 5 = 50, and this has to be known before the column can
    // size it and put Below at 50. Without expansion Low keeps its preferred 30 instead of growing
    // to 40.
    LayoutRebuilder::ForceRebuildLayoutImmediate(column);
    ExpectBox(row, {0, 0, 200, 50});
    ExpectBox(below, {0, 50, 200, 25});
    ExpectBox(low, {5, 5, 50, 30});
    ExpectBox(high, {55, 5, 50, 40});
}

TEST_F(LayoutGroupTest, LayoutFollowsChangesAtLateUpdate) {
    RectTransform& parent = MakeRect("Group", {300, 100});
    AddGroup(parent.gameObject(), false, {{}, 0, TextAnchor::UpperLeft, false, false, false, false});
    RectTransform& a = MakeRect("A", {50, 20}, &parent.gameObject());
    RectTransform& b = MakeRect("B", {50, 20}, &parent.gameObject());
    Frame();
    ExpectBox(b, {50, 0, 50, 20});

    a.sizeDelta = {80, 20};
    ExpectBox(b, {50, 0, 50, 20});  // not before the frame's late update
    std::vector<float> seenInUpdate;
    auto& reader = engine.CreateObject("Reader").AddComponent<enginetest::Recorder>(log);
    // Runs in the update of the same frame that moves b to 80, and must still read the old 50.
    reader.onUpdate = [&] { seenInUpdate.push_back(BoxOf(b).left); };
    Frame();
    ExpectBox(b, {80, 0, 50, 20});
    EXPECT_EQ(seenInUpdate, std::vector<float>{50});
}

struct FitCase {
    const char* name;
    AspectMode mode;
    float ratio;
    Vector2 start;
    Vector2 expected;
};

TEST_F(LayoutGroupTest, AspectRatioFitterKeepsTheRatio) {
    // The ratio is width over height, so 720 wide gives 720 / 2 = 360 high. In a parent of 400 by
    // 300, fitting ratio 2 uses the full width and 200 of the height; a square is limited by the
    // height to 300. Enveloping with ratio 2 cannot use the width, as 200 would not cover 300, so
    // it takes the height and becomes 600 wide. A zero ratio, which would mean a division by zero,
    // leaves the size alone.
    const FitCase cases[] = {
        {"width controls height", AspectMode::WidthControlsHeight, 2.0f, {720, 100}, {720, 360}},
        {"height controls width", AspectMode::HeightControlsWidth, 0.5f, {10, 300}, {150, 300}},
        {"fit a wide ratio in the parent", AspectMode::FitInParent, 2.0f, {10, 10}, {400, 200}},
        {"fit a square in the parent", AspectMode::FitInParent, 1.0f, {10, 10}, {300, 300}},
        {"envelope the parent", AspectMode::EnvelopeParent, 2.0f, {10, 10}, {600, 300}},
        {"no mode", AspectMode::None, 2.0f, {10, 10}, {10, 10}},
        {"a ratio of zero changes nothing", AspectMode::WidthControlsHeight, 0.0f, {10, 10}, {10, 10}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform& parent = MakeRect("Parent", {400, 300});
        RectTransform& child = MakeRect("Fitted", c.start, &parent.gameObject());
        auto& fitter = child.gameObject().AddComponent<AspectRatioFitter>();
        fitter.aspectMode = c.mode;
        fitter.aspectRatio = c.ratio;
        Frame();
        EXPECT_NEAR(child.size().x, c.expected.x, 1e-3f);
        EXPECT_NEAR(child.size().y, c.expected.y, 1e-3f);
        // Only the two modes that work from the parent also centre the child in it.
        if (c.mode == AspectMode::FitInParent || c.mode == AspectMode::EnvelopeParent) {
            const Box box = BoxOf(child);
            EXPECT_NEAR(box.left + box.width / 2, 200.0f, 1e-3f);  // centred
            EXPECT_NEAR(box.top + box.height / 2, 150.0f, 1e-3f);
        }
        engine.DestroyImmediate(parent.gameObject());
    }
}

TEST_F(LayoutGroupTest, RectFollowsAnchorsPivotAndTransform) {
    RectTransform& parent = MakeRect("Parent", {400, 200});
    RectTransform& child = MakeRect("Child", {-20, 10}, &parent.gameObject());
    child.anchorMin = {0, 0.5f};
    child.anchorMax = {1, 0.5f};  // stretches across the width
    child.pivot = {0, 1};
    // The size is the anchor span plus sizeDelta: 400 - 20 = 380 wide and 0 + 10 = 10 high. A
    // pivot at the upper left puts the rectangle right of and below the origin.
    EXPECT_EQ(child.rect(), (Rect{0, -10, 380, 10}));

    child.SetAnchoredPosition({10, -5});
    // Anchor point: the parent's left edge (x) at its middle height.
    EXPECT_EQ(child.transform().localPosition(), Vector3(-190, -5, 0));
    EXPECT_EQ(child.anchoredPosition(), Vector2(10, -5));
    // The anchors still span 400, so a width of 100 takes a sizeDelta.x of -300. The pivot at x =
    // 0 keeps the left edge in place.
    child.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_FLOAT_EQ(child.size().x, 100.0f);

    parent.transform().SetPosition({0, 1, 2});
    parent.transform().SetLocalScale(Vector3(0.01f));
    parent.transform().SetRotation(Quat::Euler(0, 90, 0));
    std::array<Vector3, 4> corners;
    child.GetWorldCorners(corners);
    // A yaw of 90 turns local +x to world -z.
    const Vector3 lowerLeft = Vector3(0, 1, 2) + Vector3(0, (-5 - 10) * 0.01f, 190 * 0.01f);
    // Corner 0 is the lower left, locally (-190, -15), which lands at (0, 0.85, 3.9). Corner 2 is
    // on the right edge, 100 units further along local x, so its z is lower by 1.
    EXPECT_NEAR(corners[0].x, lowerLeft.x, 1e-4f);
    EXPECT_NEAR(corners[0].y, lowerLeft.y, 1e-4f);
    EXPECT_NEAR(corners[0].z, lowerLeft.z, 1e-4f);
    EXPECT_NEAR(corners[2].z, lowerLeft.z - 100 * 0.01f, 1e-4f);
}

}  // namespace
