// The video sphere kind of GlRenderer: which part of the frame each eye sees
// in which direction, the arc, the tint and the draw order.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "RenderFixtures.h"
#include "render/GlRenderer.h"

using namespace rendertest;
namespace Quat = engine::Quat;
using render::DrawItem;
using render::RenderCamera;

namespace {

constexpr const char* kVideoSphere = "Video/StereoSphere";

// An inward-facing sphere of radius 1: u = longitude / 360 with +z at 0.5
// and +x at 0.75, v = 0 at the bottom pole; wound clockwise as seen from the centre.
std::shared_ptr<engine::Mesh> MakeVideoSphere(int segments = 64, int rings = 32) {
    constexpr float kPi = 3.14159265358979f;
    std::vector<engine::Vector3> vertices;
    std::vector<engine::Vector2> uv;
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float latitude = (v - 0.5f) * kPi;
        // The column at c == segments repeats the positions of c == 0 with u 1 instead of 0. Were
        // they shared, the last strip of triangles would run from u near 1 back to 0 and squeeze
        // the whole frame into it.
        for (int c = 0; c <= segments; ++c) {
            const float u = static_cast<float>(c) / static_cast<float>(segments);
            const float longitude = (u - 0.5f) * 2.0f * kPi;
            // With u 0.75 and v 0.5 the longitude is 90 degrees and the latitude 0, which gives
            // (1, 0, 0).
            vertices.emplace_back(std::cos(latitude) * std::sin(longitude), std::sin(latitude),
                                  std::cos(latitude) * std::cos(longitude));
            uv.emplace_back(u, v);
        }
    }
    std::vector<std::uint32_t> tris;
    for (int r = 0; r < rings; ++r) {
        for (int c = 0; c < segments; ++c) {
            // a lower left, b above it, a + 1 to its right: clockwise from inside.
            const auto a = static_cast<std::uint32_t>(r * (segments + 1) + c);
            const auto b = a + static_cast<std::uint32_t>(segments + 1);
            // With 64 segments the first cell has a 0 and b 65, so its triangles are 0, 65, 1 and
            // 65, 66, 1. Swapping two indices of a triangle would turn it to face outwards.
            tris.insert(tris.end(), {a, b, a + 1, b, b + 1, a + 1});
        }
    }
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices(std::move(vertices));
    mesh->SetUV(std::move(uv));
    mesh->SetTriangles(std::move(tris), 0);
    return mesh;
}

// A frame of cols x rows cells of `cell` pixels, colours listed row by row from the top left.
engine::TexturePtr GridFrame(int cols, int rows, const std::vector<Rgba>& colors, int cell = 8) {
    const int width = cols * cell;
    const int height = rows * cell;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer division finds the cell: with 3 x 3 cells of 8 pixels, x 9 and y 17 give 2 *
            // 3 + 1 = 7, the eighth colour. The index is not checked, so the list needs at least
            // cols * rows entries.
            const Rgba& c = colors[static_cast<std::size_t>((y / cell) * cols + x / cell)];
            for (int channel : c) pixels.push_back(static_cast<std::uint8_t>(channel));
        }
    }
    return std::make_shared<engine::Texture>(width, height, std::move(pixels));
}

constexpr Rgba kOrange{255, 128, 0, 255};
constexpr Rgba kPurple{128, 0, 255, 255};

// Three by three, so that straight ahead (u 0.5) and the horizon (v 0.5) fall
// inside cells in every layout rather than on a border.
engine::TexturePtr NineCellFrame() {
    // Columns and rows split at 1/3 and 2/3. With the whole frame on 360 degrees, the middle cell
    // reaches 60 degrees to either side of straight ahead and 30 degrees above and below the
    // horizon.
    return GridFrame(3, 3,
                     {Colors::kRed, Colors::kGreen, Colors::kBlue,  //
                      Colors::kYellow, Colors::kCyan, Colors::kMagenta,  //
                      Colors::kWhite, kOrange, kPurple});
}

struct Properties {
    // A rectangle of the frame packed into a colour: left edge, top edge, width and height as
    // fractions, with the top edge counted downwards from the top of the frame.
    std::optional<engine::Color> left;
    std::optional<engine::Color> right;
    // Degrees of longitude the rectangle spans, centred straight ahead; 180 reaches 90 degrees to
    // each side.
    std::optional<float> arc;
    std::optional<engine::Color> tint;
};

const Properties kMono{engine::Color{0, 0, 1, 1}, engine::Color{0, 0, 1, 1}, 360.0f, engine::Color{0.5f, 0.5f, 0.5f, 1}};
const Properties kStacked{engine::Color{0, 0, 1, 0.5f}, engine::Color{0, 0.5f, 1, 0.5f}, 360.0f, std::nullopt};
const Properties kSideBySide180{engine::Color{0, 0, 0.5f, 1}, engine::Color{0.5f, 0, 0.5f, 1}, 180.0f, std::nullopt};
const Properties kNone{};

std::shared_ptr<engine::Material> VideoMaterial(const Properties& p, engine::TexturePtr frame) {
    // Sets only what the case names, so the kNone rows and the unset tint test what the shader
    // does by itself. Filling in a default here would hide that.
    auto m = MakeMaterial(kVideoSphere, std::move(frame));
    if (p.left) m->SetColor("_LeftEyeRect", *p.left);
    if (p.right) m->SetColor("_RightEyeRect", *p.right);
    if (p.arc) m->SetFloat("_Arc", *p.arc);
    if (p.tint) m->SetColor("_Tint", *p.tint);
    return m;
}

class GlRendererVideoSphereTest : public GlRendererTest {
protected:
    DrawItem Sphere(const Properties& p, engine::TexturePtr frame) {
        DrawItem item;
        item.mesh = sphere;
        item.material = VideoMaterial(p, std::move(frame));
        // The scale makes the radius 10, which has to stay nearer than the quad in
        // DrawnFirstAndBehindEverythingElse.
        item.model = render::ModelMatrix(engine::Vec3::Zero, Quat::Identity(), engine::Vector3(10.0f));
        return item;
    }

    Rgba CenterSeen(render::Eye eye, const engine::Quaternion& look, std::span<const DrawItem> items) {
        RenderCamera camera;
        camera.rotation = look;
        camera.fov = {1, 1, 1, 1};
        // Not black, so a black the shader gives is told from a gap in the sphere.
        camera.clearColor = engine::Color{0.5f, 0.5f, 0.5f, 1};
        renderer->RenderEye(eye, camera, items);
        return Center(eye);
    }

    std::shared_ptr<engine::Mesh> sphere = MakeVideoSphere();
};

// Positive yaw turns right and positive pitch looks down, so the tests reach the top of the frame
// with Euler(-45, 0, 0).
const engine::Quaternion kAhead = Quat::Identity();
const engine::Quaternion kRight = Quat::Euler(0, 90, 0);
const engine::Quaternion kLeft = Quat::Euler(0, -90, 0);
const engine::Quaternion kBehind = Quat::Euler(0, 180, 0);

}  // namespace

TEST_F(GlRendererVideoSphereTest, EachEyeSeesItsPartOfTheFrameInEachDirection) {
    struct Case {
        const char* what;
        Properties properties;
        render::Eye eye;
        engine::Quaternion look;
        Rgba center;
    };
    // Along the arc, u is 0.5 + yaw / arc, scaled by the rectangle's width and moved by its left
    // edge. Side by side, the left eye at 60 degrees has 0.5 + 60 / 180 = 0.833, times 0.5 is
    // 0.417: the middle column, cyan. Height counts from the top: the stacked right eye on the
    // horizon has 0.5 + 0.5 * 0.5 = 0.75, the bottom row, orange. At 120 degrees u would be 1.17,
    // past the arc, so black.
    const Case cases[] = {
        {"mono, ahead is the centre", kMono, render::Eye::Left, kAhead, Colors::kCyan},
        {"mono, the right eye the same", kMono, render::Eye::Right, kAhead, Colors::kCyan},
        {"mono, u grows to the right", kMono, render::Eye::Left, kRight, Colors::kMagenta},
        {"mono, the left third on the left", kMono, render::Eye::Left, kLeft, Colors::kYellow},
        {"mono, up is the top of the frame", kMono, render::Eye::Left, Quat::Euler(-45, 0, 0), Colors::kGreen},
        {"mono, down is its bottom", kMono, render::Eye::Left, Quat::Euler(45, 0, 0), kOrange},
        {"stacked, the left eye sees the top half", kStacked, render::Eye::Left, kAhead, Colors::kGreen},
        {"stacked, the right eye the bottom half", kStacked, render::Eye::Right, kAhead, kOrange},
        {"stacked, left eye looking right", kStacked, render::Eye::Left, kRight, Colors::kBlue},
        {"stacked, right eye looking left", kStacked, render::Eye::Right, kLeft, Colors::kWhite},
        {"side by side, the left eye ahead sees the middle of the left half", kSideBySide180, render::Eye::Left, kAhead,
         Colors::kYellow},
        {"side by side, the right eye the middle of the right half", kSideBySide180, render::Eye::Right, kAhead,
         Colors::kMagenta},
        {"side by side, left eye 60 to the right", kSideBySide180, render::Eye::Left, Quat::Euler(0, 60, 0), Colors::kCyan},
        {"side by side, right eye 60 to the left", kSideBySide180, render::Eye::Right, Quat::Euler(0, -60, 0),
         Colors::kCyan},
        {"side by side, behind is black", kSideBySide180, render::Eye::Left, kBehind, Colors::kBlack},
        {"side by side, behind is black for the right eye", kSideBySide180, render::Eye::Right, kBehind, Colors::kBlack},
        {"side by side, 120 to the right is past the arc", kSideBySide180, render::Eye::Right, Quat::Euler(0, 120, 0),
         Colors::kBlack},
        {"no properties, the whole frame ahead", kNone, render::Eye::Left, kAhead, Colors::kCyan},
        {"no properties, the whole frame around", kNone, render::Eye::Right, kRight, Colors::kMagenta},
        {"no properties, the whole frame top to bottom", kNone, render::Eye::Left, Quat::Euler(-45, 0, 0), Colors::kGreen},
        {"a lone left rectangle leaves the right eye the whole frame", Properties{kStacked.left, {}, {}, {}},
         render::Eye::Right, kAhead, Colors::kCyan},
    };
    const auto frame = NineCellFrame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DrawItem item = Sphere(c.properties, frame);
        EXPECT_TRUE(RgbNear(CenterSeen(c.eye, c.look, std::span(&item, 1)), c.center));
    }
}

TEST_F(GlRendererVideoSphereTest, TintScalesThePictureTwice) {
    struct Case {
        const char* what;
        std::optional<engine::Color> tint;
        Rgba center;
    };
    // The colour shown is picture * tint * 2, so 0.25 turns cyan's 255 into 127.5, rounded to 128.
    // The tint's alpha takes no part: with alpha 0 the black must still cover the grey clear
    // colour.
    const Case cases[] = {
        {"grey 0.5 shows the picture unchanged", engine::Color{0.5f, 0.5f, 0.5f, 0.5f}, Colors::kCyan},
        {"unset is grey 0.5", std::nullopt, Colors::kCyan},
        {"black shows black", engine::Color{0, 0, 0, 0.5f}, Colors::kBlack},
        {"black with no alpha shows black", engine::Color{0, 0, 0, 0}, Colors::kBlack},
        {"0.25 halves it", engine::Color{0.25f, 0.25f, 0.25f, 1}, {0, 128, 128, 255}},
    };
    const auto frame = NineCellFrame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // kMono carries a tint of its own, so the case's value replaces it even when empty;
        // otherwise the unset row would test a grey 0.5 set by hand.
        Properties p = kMono;
        p.tint = c.tint;
        const DrawItem item = Sphere(p, frame);
        EXPECT_TRUE(RgbNear(CenterSeen(render::Eye::Left, kAhead, std::span(&item, 1)), c.center));
    }
}

TEST_F(GlRendererVideoSphereTest, FilteringNeverBlendsInTheOtherEyesPart) {
    // Small frames, so half a texel is a wide band at the border between the eyes' parts.
    const auto topRedBottomGreen = GridFrame(1, 2, {Colors::kRed, Colors::kGreen}, 2);
    const auto leftRedRightGreen = GridFrame(2, 1, {Colors::kRed, Colors::kGreen}, 2);
    struct Case {
        const char* what;
        Properties properties;
        engine::TexturePtr frame;
        render::Eye eye;
        engine::Quaternion look;
        Rgba center;
    };
    // In the stacked frame of four pixel rows, the texel centres next to the border lie at 0.375
    // and 0.625. Looking 89 degrees down, the left eye samples at about 0.497, where plain linear
    // filtering would mix in some 49 percent green. Side by side at 85 degrees the place is 0.486
    // and the share about 44 percent. A pure colour needs the sample held half a texel inside the
    // eye's own rectangle.
    const Case cases[] = {
        {"stacked, the left eye's bottom pole", kStacked, topRedBottomGreen, render::Eye::Left, Quat::Euler(89, 0, 0),
         Colors::kRed},
        {"stacked, the right eye's top pole", kStacked, topRedBottomGreen, render::Eye::Right, Quat::Euler(-89, 0, 0),
         Colors::kGreen},
        {"side by side, the left eye near its right edge", kSideBySide180, leftRedRightGreen, render::Eye::Left,
         Quat::Euler(0, 85, 0), Colors::kRed},
        {"side by side, the right eye near its left edge", kSideBySide180, leftRedRightGreen, render::Eye::Right,
         Quat::Euler(0, -85, 0), Colors::kGreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DrawItem item = Sphere(c.properties, c.frame);
        EXPECT_TRUE(RgbNear(CenterSeen(c.eye, c.look, std::span(&item, 1)), c.center));
    }
}

TEST_F(GlRendererVideoSphereTest, DrawnFirstAndBehindEverythingElse) {
    // An opaque quad beyond the sphere's radius, listed before it, still shows:
    // the sphere draws first and leaves the depth buffer alone.
    DrawItem quad;
    quad.mesh = MakeQuad(20.0f, 4.0f);
    quad.material = MakeMaterial("Unlit/Texture", SolidTexture(kPurple));
    // Drawn in list order, the sphere would paint over the quad. If it wrote depth, the quad,
    // being farther away, would fail the depth test.
    const std::vector<DrawItem> items{quad, Sphere(kMono, NineCellFrame())};
    EXPECT_TRUE(RgbNear(CenterSeen(render::Eye::Left, kAhead, items), kPurple));
    // Purple in the centre would also come out if the sphere were not drawn at all; cyan here,
    // where the clear colour is grey, shows that it was.
    EXPECT_TRUE(RgbNear(EyePixel(2, 32), Colors::kCyan)) << "the sphere around the quad";
}
