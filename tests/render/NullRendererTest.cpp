/*
 * Tests a renderer that draws no pixels and instead records, for each eye, the items it was given
 * and the order they would be drawn in. RenderEye adds a pending pass, and Composite turns the
 * pending passes into the last frame, replacing the one before. LastPass looks only in that frame,
 * so it gives null for an eye with no pass there. Items are labelled by their material's name, so
 * a whole draw order can be compared as one string.
 */
#include "render/NullRenderer.h"

#include <gtest/gtest.h>

#include "RenderFixtures.h"

using namespace rendertest;
using render::DrawItem;
using render::Eye;
using render::NullRenderer;
using render::RenderCamera;

namespace {

DrawItem Item(const std::string& name, const std::string& shader, int layer = 0, int order = 0) {
    DrawItem item;
    item.mesh = MakeQuad();
    auto material = MakeMaterial(shader);
    material->name = name;
    item.material = material;
    item.layer = layer;
    item.sortingOrder = order;
    return item;
}

std::string Names(const std::vector<DrawItem>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : " ") + item.material->name;
    return out;
}

}  // namespace

TEST(NullRendererTest, RecordsWhatEachEyeDrawsInOrder) {
    // pic has the lowest order, -7, yet follows box, because order counts for blended items only:
    // ui0 and ui0b at 0, fade at 1, ui2 at 2.
    std::vector<DrawItem> items{
        Item("ui2", "UI/Default", 5, 2),
        Item("box", "Unlit/Color"),
        Item("ui0", "UI/Default", 5, 0),
        Item("leftSky", "Skybox/UndistortSkyMesh", 8),
        Item("rightSky", "Skybox/UndistortSkyMesh", 9),
        Item("fade", "Oculus/Unlit Transparent Color", 5, 1),
        Item("pic", "Unlit/Texture", 0, -7),
        Item("ui0b", "UI/Default", 5, 0),
    };
    // An item without a material stays in the pass's items but not in drawn, and Names relies on
    // that, as it reads each material.
    DrawItem noMaterial = Item("x", "Unlit/Color");
    noMaterial.material = nullptr;
    items.push_back(noMaterial);

    NullRenderer renderer;
    RenderCamera left;
    // Each mask clears one bit: the left eye loses layer 9 and the right eye layer 8, which leaves
    // each its own sky.
    left.cullingMask = ~(1u << 9);
    RenderCamera right;
    right.cullingMask = ~(1u << 8);
    renderer.RenderEye(Eye::Left, left, items);
    renderer.RenderEye(Eye::Right, right, items);
    EXPECT_EQ(renderer.pendingPasses().size(), 2u);
    EXPECT_EQ(renderer.LastPass(Eye::Left), nullptr);
    renderer.Composite();

    ASSERT_NE(renderer.LastPass(Eye::Left), nullptr);
    // Skies, then opaque items in list order, then blended ones by order (ties in list order).
    EXPECT_EQ(Names(renderer.LastPass(Eye::Left)->drawn), "leftSky box pic ui0 ui0b fade ui2");
    EXPECT_EQ(Names(renderer.LastPass(Eye::Right)->drawn), "rightSky box pic ui0 ui0b fade ui2");
    EXPECT_EQ(renderer.LastPass(Eye::Left)->items.size(), items.size());
    EXPECT_TRUE(renderer.pendingPasses().empty());
    EXPECT_EQ(renderer.compositeCount(), 1);
}

TEST(NullRendererTest, CullingMaskCoversExactlyLayersZeroToThirtyOne) {
    struct Case {
        int layer;
        std::uint32_t mask;
        bool seen;
    };
    // Layers 32 and -1 stay unseen even with a full mask. Shifting a 32-bit value by either is
    // undefined in C++, so the range has to be settled before any shift.
    const Case cases[] = {
        {0, 1u, true}, {31, 1u << 31, true}, {31, ~(1u << 31), false}, {32, ~0u, false}, {-1, ~0u, false},
        {4, 0u, false},
    };
    for (const auto& c : cases) {
        RenderCamera camera;
        camera.cullingMask = c.mask;
        EXPECT_EQ(camera.SeesLayer(c.layer), c.seen) << "layer " << c.layer;
    }
}

TEST(NullRendererTest, KeepsOnlyTheLastCompositedFrame) {
    NullRenderer renderer({8, 4});
    const render::OverlayItem fade = render::OverlayItem::Fade({0, 0, 0, 1});
    renderer.RenderEye(Eye::Left, RenderCamera{}, {}, std::span(&fade, 1));
    renderer.Composite();
    renderer.RenderEye(Eye::Right, RenderCamera{}, {});
    renderer.Composite();
    // The second Composite had a pass for the right eye only, so the left eye's pass and its fade
    // are gone rather than carried over.
    EXPECT_EQ(renderer.lastFrame().size(), 1u);
    EXPECT_EQ(renderer.LastPass(Eye::Left), nullptr);
    ASSERT_NE(renderer.LastPass(Eye::Right), nullptr);
    EXPECT_TRUE(renderer.LastPass(Eye::Right)->overlays.empty());
}

TEST(NullRendererTest, ReadsBackOpaqueBlackOfTheFrameSizeWhateverWasDrawn) {
    // It draws nothing: a red fade over everything still reads back black.
    NullRenderer renderer({8, 4});
    const render::OverlayItem fade = render::OverlayItem::Fade({1, 0, 0, 1});
    const std::vector<DrawItem> items{Item("box", "Unlit/Color")};
    renderer.RenderEye(Eye::Left, RenderCamera{}, items, std::span(&fade, 1));
    renderer.RenderEye(Eye::Right, RenderCamera{}, {}, std::span(&fade, 1));
    renderer.Composite();
    const auto px = renderer.ReadPixels();
    ASSERT_EQ(px.size(), 8u * 4u * 4u);
    for (int y = 0; y < 4; ++y) {
        // The parentheses around Rgba keep the macro from splitting its argument at the commas,
        // which braces do not protect.
        for (int x = 0; x < 8; ++x) EXPECT_EQ(PixelAt(px, {8, 4}, x, y), (Rgba{0, 0, 0, 255})) << x << "," << y;
    }
}
