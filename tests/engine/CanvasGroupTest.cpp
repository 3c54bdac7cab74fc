/*
 * Tests how canvas groups along a parent chain combine into one effective state, and how that
 * state reaches the colour an image is drawn with. Alphas multiply and the two flags are ANDed
 * from the element upwards, until an object has a group that ignores its parents. The combining
 * rules are a table of chains, each built as real objects, with the state asked for at the last
 * one.
 */
#include "engine/CanvasGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Image.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// The table fills these by position, so the order of the fields matters: {0.5f, false, true} means
// alpha, interactable, blocks.
struct GroupSpec {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocks = true;
    bool ignoreParents = false;
    bool enabled = true;
};

struct Case {
    const char* name;
    // Root first; one object per entry, the last one is the element asked about.
    std::vector<std::vector<GroupSpec>> chain;
    // Listed as alpha, interactable, blocksRaycasts.
    CanvasGroup::State expected;
};

class CanvasGroupTest : public EngineTest {};

TEST_F(CanvasGroupTest, AlphaMultipliesAndFlagsAndDownTheTree) {
    const Case cases[] = {
        {"no groups", {{}, {}}, {1.0f, true, true}},
        {"alphas multiply", {{{0.5f}}, {}, {{0.5f}}}, {0.25f, true, true}},
        {"a parent's flags reach the leaf", {{{1.0f, false, true}}, {}, {}}, {1.0f, false, true}},
        {"ray blocking from the root", {{{1.0f, true, false}}, {{0.8f}}, {}}, {0.8f, true, false}},
        {"ignoring parents stops at that group",
         {{{0.5f, false, false}}, {{0.5f, true, true, true}}, {{0.5f}}},
         {0.25f, true, true}},
        {"the ignoring group itself still counts",
         {{{1.0f, true, true}}, {{0.5f, false, false, true}}, {}},
         {0.5f, false, false}},
        {"a switched-off group counts for nothing",
         {{{0.0f, false, false, false, false}}, {{0.5f}}},
         {0.5f, true, true}},
        {"two groups on one object both apply", {{{0.5f, true, false}, {0.5f, false, true}}}, {0.25f, false, false}},
        {"ignoring applies to the whole object's groups",
         {{{0.1f, false, false}}, {{0.5f}, {1.0f, true, true, true}}},
         {0.5f, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a new root, so the objects left by earlier cases have no effect on it.
        SceneObject* parent = nullptr;
        for (const auto& groups : c.chain) {
            SceneObject& o = engine.CreateObject("node", parent);
            for (const GroupSpec& g : groups) {
                auto& cg = o.AddComponent<CanvasGroup>();
                cg.SetAlpha(g.alpha);
                cg.interactable = g.interactable;
                cg.blocksRaycasts = g.blocks;
                cg.ignoreParentGroups = g.ignoreParents;
                // A switched-off group keeps its values but is skipped: alpha 0 at the root still
                // leaves the leaf's 0.5.
                cg.SetEnabled(g.enabled);
            }
            parent = &o;
        }
        // After the loop parent is the last object made, the leaf. A chain therefore needs at
        // least one entry, or this would dereference null.
        const CanvasGroup::State got = CanvasGroup::Effective(*parent);
        EXPECT_FLOAT_EQ(got.alpha, c.expected.alpha);
        EXPECT_EQ(got.interactable, c.expected.interactable);
        EXPECT_EQ(got.blocksRaycasts, c.expected.blocksRaycasts);
    }
}

TEST_F(CanvasGroupTest, AlphaIsClampedAndNanBecomesZero) {
    auto& g = engine.CreateObject("g").AddComponent<CanvasGroup>();
    // NaN needs its own case because every ordering comparison with it is false, so a plain clamp
    // can let it through.
    const std::pair<float, float> cases[] = {{0.3f, 0.3f},
                                             {-1.0f, 0.0f},
                                             {2.0f, 1.0f},
                                             {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                             {std::numeric_limits<float>::infinity(), 1.0f}};
    for (auto [in, out] : cases) {
        g.SetAlpha(in);
        EXPECT_EQ(g.alpha(), out) << in;
    }
}

TEST_F(CanvasGroupTest, DrawnColourCombinesColourTintAndGroupAlpha) {
    SceneObject& panel = engine.CreateObject("panel");
    panel.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    auto& image = engine.CreateObject("image", &panel).AddComponent<Image>();
    image.color = Color{1.0f, 0.5f, 0.25f, 0.8f};
    // No frame follows, so the new tint has to count at once.
    image.CrossFadeColor(Color{0.5f, 0.5f, 1.0f, 0.5f});
    // Colour times tint per channel: 1 * 0.5, 0.5 * 0.5 and 0.25 * 1. The panel's alpha goes into
    // the alpha channel only, giving 0.8 * 0.5 * 0.5 = 0.2.
    const Color c = image.EffectiveColor();
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(c.b, 0.25f);
    EXPECT_FLOAT_EQ(c.a, 0.8f * 0.5f * 0.5f);
}

}  // namespace
