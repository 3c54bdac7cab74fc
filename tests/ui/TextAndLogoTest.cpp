/*
 * Checks the helpers behind the lobby's tiles: cutting names to a length, fitting a logo, and
 * judging and locating thumbnail files, plus the hover of a thumbnail. The helper tests mostly run
 * a table of inputs and expected results and need no engine. The hover test makes a small engine
 * of its own and calls the handlers directly, without running a frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/TextCut.h"
#include "ui/TileTextures.h"

namespace {

// Here n counts units, not bytes: 60 times the two-byte letter gives 120 bytes but 60 units.
std::string Repeat(const std::string& unit, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
}

TEST(TextCutTest, LimitsCountSixteenBitUnitsAndCutOnCodePoints) {
    const std::string e = "\xC3\xA9";            // é: 2 bytes, 1 unit
    const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E: 4 bytes, 2 units
    struct Case {
        std::string text;
        std::size_t limit;
        std::string from;    // cut when the length reaches the limit
        std::string beyond;  // cut when the length passes it
    };
    // The two cuts differ only for a text exactly at the limit. With 42 letters and a limit of 42,
    // EllipsizeFrom adds dots although it removes nothing, while EllipsizeBeyond leaves the text
    // alone; 41 letters pass through both.
    const Case cases[] = {
        {Repeat("a", 41), 42, Repeat("a", 41), Repeat("a", 41)},
        {Repeat("a", 42), 42, Repeat("a", 42) + "...", Repeat("a", 42)},
        {Repeat("a", 46), 47, Repeat("a", 46), Repeat("a", 46)},
        {Repeat("a", 47), 47, Repeat("a", 47) + "...", Repeat("a", 47)},
        {Repeat(e, 60), 52, Repeat(e, 52) + "...", Repeat(e, 52) + "..."},
        // A pair straddling the limit is left out whole.
        {Repeat("a", 41) + clef + "b", 42, Repeat("a", 41) + "...", Repeat("a", 41) + "..."},
        {"", 42, "", ""},
        {"<b>bold</b>", 42, "<b>bold</b>", "<b>bold</b>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::EllipsizeFrom(c.text, c.limit), c.from) << c.text;
        EXPECT_EQ(ui::EllipsizeBeyond(c.text, c.limit), c.beyond) << c.text;
    }
    // Units are 1 + 2 + 1 = 4, although the string takes 2 + 4 + 1 = 7 bytes.
    EXPECT_EQ(ui::Utf16Length(e + clef + "x"), 4u);
    EXPECT_EQ(ui::Utf16Length("\xFF\xC3"), 2u);  // stray bytes count one each
}

TEST(LogoFitTest, TheThreeShapesOfALogo) {
    struct Case {
        int w, h;
        float x, y;
        const char* line;
    };
    // A wide logo gets the width 0.82 and its height follows: 0.82 * 100 / 300 = 0.2733. A ratio
    // of 1.2 still counts as the square shape, with a width of 0.6 and a height of 0.6 / 1.2 =
    // 0.5. A height of 0 has no usable ratio and gives the plain 0.6 square.
    const Case cases[] = {
        {300, 100, 0.82f, 0.2733f, "LOGO SCALE H: 300 x 100"},
        {100, 100, 0.6f, 0.6f, "LOGO SCALE S 100 x 100"},
        {100, 200, 0.2195f, 0.6f, "LOGO SCALE V 100 x 200"},
        {120, 100, 0.6f, 0.5f, "LOGO SCALE S 120 x 100"},
        {10, 0, 0.6f, 0.6f, "LOGO SCALE S 10 x 0"},
    };
    for (const Case& c : cases) {
        std::string line;
        const engine::Vector2 size = ui::LogoFit(c.w, c.h, &line);
        EXPECT_NEAR(size.x, c.x, 1e-4f) << c.w << "x" << c.h;
        EXPECT_NEAR(size.y, c.y, 1e-4f) << c.w << "x" << c.h;
        EXPECT_EQ(line, c.line);
    }
}

TEST(TileTexturesTest, EightPixelSidesAndUnsafeNames) {
    auto t = [](int w, int h) { return engine::Texture::Solid(w, h, 0, 0, 0); };
    EXPECT_TRUE(ui::FailedTexture(nullptr, true));
    // The flag decides how strict the test is: with true one side of 8 pixels is enough to fail a
    // texture, with false both sides have to be 8.
    EXPECT_TRUE(ui::FailedTexture(t(8, 400), true));
    EXPECT_FALSE(ui::FailedTexture(t(8, 400), false));
    EXPECT_TRUE(ui::FailedTexture(t(8, 8), false));
    EXPECT_FALSE(ui::FailedTexture(t(9, 9), true));
    EXPECT_EQ(ui::FileIn("/d", "abc", ".thumb", "t"), std::optional<std::string>("/d/abc.thumb"));
    // A separator of either kind or an empty name yields no path at all, so the caller gets an
    // empty optional instead of a file name.
    for (const char* bad : {"../x", "a/b", "a\\b", ""}) EXPECT_FALSE(ui::FileIn("/d", bad, ".thumb", "t")) << bad;
    EXPECT_TRUE(ui::IsPlaceholder(ui::PlaceholderTexture()));
    EXPECT_FALSE(ui::IsPlaceholder(t(320, 200)));
}

}  // namespace

#include "engine/BoxCollider.h"
#include "engine/CanvasGroup.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "ui/VR_Gui_VREThumb.h"

namespace {

TEST(VREThumbTest, HoverShowsTheOverlayAndGrowsTheColliderDownwards) {
    engine::ManualClock clock;
    engine::Engine engine{clock};
    engine::SceneObject& overlay = engine.CreateObject("Overlay");
    auto& group = overlay.AddComponent<engine::CanvasGroup>();
    engine::SceneObject& o = engine.CreateObject("Thumb");
    auto& box = o.AddComponent<engine::BoxCollider>();
    auto& thumb = o.AddComponent<ui::VR_Gui_VREThumb>();
    thumb.canvas = &overlay;
    thumb.OnHover();
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
    EXPECT_TRUE(group.blocksRaycasts && group.interactable);
    // The height grows by 0.5 and the centre sinks by half of that, 0.25. The top edge therefore
    // stays at 0.5 while the bottom goes from -0.5 to -1.
    EXPECT_EQ(box.center, (engine::Vector3{0.0f, -0.25f, 0.0f}));
    EXPECT_EQ(box.size, (engine::Vector3{1.0f, 1.5f, 1.0f}));
    thumb.OnHoverExit();
    EXPECT_FLOAT_EQ(group.alpha(), 0.0f);
    EXPECT_FALSE(group.blocksRaycasts || group.interactable);
    EXPECT_EQ(box.center, (engine::Vector3{0.0f}));
    EXPECT_EQ(box.size, (engine::Vector3{1.0f}));
}

}  // namespace
