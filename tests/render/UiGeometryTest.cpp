/*
 * Checks the triangles made for filled UI rectangles, and the fitting of a rectangle to an aspect
 * ratio. Instead of comparing vertex lists, the tests sum the covered area and find its centre, so
 * the geometry may be split into triangles in another way without breaking them. Texture
 * coordinates are checked against the vertex positions they belong to.
 */
#include "render/UiGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Rect;
using render::UiGeometry;

namespace {

// The area the triangles cover (they never overlap).
float Area(const UiGeometry& g) {
    float area = 0.0f;
    for (std::size_t i = 0; i + 2 < g.indices.size(); i += 3) {
        const auto& a = g.vertices[g.indices[i]];
        const auto& b = g.vertices[g.indices[i + 1]];
        const auto& c = g.vertices[g.indices[i + 2]];
        // Half the cross product of two edges is the triangle's area; the absolute value makes the
        // winding order irrelevant.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

// The centre of the covered area.
engine::Vector2 Centroid(const UiGeometry& g) {
    engine::Vector2 sum(0.0f);
    float area = 0.0f;
    for (std::size_t i = 0; i + 2 < g.indices.size(); i += 3) {
        const auto& a = g.vertices[g.indices[i]];
        const auto& b = g.vertices[g.indices[i + 1]];
        const auto& c = g.vertices[g.indices[i + 2]];
        const float t = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
        sum += t * engine::Vector2((a.x + b.x + c.x) / 3.0f, (a.y + b.y + c.y) / 3.0f);
        area += t;
    }
    // Each triangle's centre counts by its area. With nothing covered the sum is still zero and is
    // returned as it is, which avoids dividing by zero.
    return area > 0.0f ? sum / area : sum;
}

// Spans -2 to 2 and -1 to 1, an area of 8 centred on the origin, so the sign of a centroid's x
// tells which side is covered.
const Rect kRect{-2.0f, -1.0f, 4.0f, 2.0f};
const Rect kUv{0.5f, 0.0f, 0.5f, 0.5f};

}  // namespace

TEST(UiGeometryTest, HorizontalFillShowsTheLeftPartOfRectangleAndTexture) {
    UiGeometry g;
    render::HorizontalFillGeometry(kRect, kUv, 0.25f, g);
    EXPECT_FLOAT_EQ(Area(g), 2.0f);
    float maxX = -10.0f;
    float maxU = 0.0f;
    for (std::size_t i = 0; i < g.vertices.size(); ++i) {
        maxX = std::max(maxX, g.vertices[i].x);
        maxU = std::max(maxU, g.uv[i].x);
    }
    EXPECT_FLOAT_EQ(maxX, -1.0f);
    // The quarter ends at u = 0.5 + 0.25 * 0.5, just as it ends at x = -2 + 0.25 * 4 = -1.
    EXPECT_FLOAT_EQ(maxU, 0.625f);

    // The same g is reused on purpose: an area of 8 rather than 10 shows that old triangles are
    // replaced, and the unusable amounts below must empty it.
    render::RectangleGeometry(kRect, kUv, g);
    EXPECT_FLOAT_EQ(Area(g), 8.0f);
    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        render::HorizontalFillGeometry(kRect, kUv, bad, g);
        EXPECT_TRUE(g.indices.empty());
    }
}

TEST(UiGeometryTest, RadialFillSweepsFromTheTopInItsDirection) {
    struct Case {
        float amount;
        bool clockwise;
        float area;        // of the 4 x 2 rectangle
        int side;          // where the covered part lies: +1 right, -1 left, 0 centred
    };
    // The amount is a share of the area, not of a true angle: an eighth reaches the corner (2, 1),
    // and the triangle from the centre to the top middle to that corner has area 2 * 1 / 2 = 1.
    // Amounts above 1 count as full.
    const Case cases[] = {
        {0.125f, true, 1.0f, +1}, {0.25f, true, 2.0f, +1},  {0.5f, true, 4.0f, +1},
        {0.5f, false, 4.0f, -1},  {0.875f, false, 7.0f, 0}, {1.0f, true, 8.0f, 0},
        {2.0f, true, 8.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << (c.clockwise ? " clockwise" : " counter-clockwise"));
        UiGeometry g;
        render::RadialFillGeometry(kRect, kUv, c.amount, c.clockwise, g);
        EXPECT_NEAR(Area(g), c.area, 1e-4f);
        const float x = Centroid(g).x;
        // Side 0 only skips this check; the 0.875 fill is not exactly centred.
        if (c.side != 0) {
            EXPECT_GT(x * static_cast<float>(c.side), 0.1f);
        }
        // Texture coordinates follow the vertices inside the shown part.
        for (std::size_t i = 0; i < g.vertices.size(); ++i) {
            // Maps x from -2..2 to u 0.5..1, so a vertex at x = 0 needs u = 0.75.
            EXPECT_NEAR(g.uv[i].x, 0.5f + (g.vertices[i].x + 2.0f) / 4.0f * 0.5f, 1e-5f);
            EXPECT_NEAR(g.uv[i].y, (g.vertices[i].y + 1.0f) / 2.0f * 0.5f, 1e-5f);
        }
    }
    UiGeometry g;
    render::RadialFillGeometry(kRect, kUv, 0.0f, true, g);
    EXPECT_TRUE(g.indices.empty());
}

TEST(UiGeometryTest, FitAspectCentresTheLargestRectangleOfThatShape) {
    struct Case {
        float aspect;
        Rect expected;
    };
    // Aspect is width over height: 1 keeps the height and gives 2 x 2, 4 keeps the width and gives
    // 4 x 1. Zero and NaN give the rectangle back unchanged.
    const Case cases[] = {
        {1.0f, {-1.0f, -1.0f, 2.0f, 2.0f}},
        {4.0f, {-2.0f, -0.5f, 4.0f, 1.0f}},
        {2.0f, kRect},
        {0.0f, kRect},
        {std::nanf(""), kRect},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aspect);
        EXPECT_EQ(render::FitAspect(kRect, c.aspect), c.expected);
    }
}
