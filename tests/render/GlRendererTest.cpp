/*
 * Draws small scenes into a 64 by 64 eye and compares single pixels with the colours expected
 * there. A typical test builds draw items, passes them to RenderEye with a camera, and reads the
 * result back through the fixture's helpers, where row 0 is the top. Later tests follow textures
 * and meshes through upload, change, release and the loss of the renderer. The last one fills both
 * eyes before calling Composite, which builds the final frame out of them.
 */
#include "render/GlRenderer.h"

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include "engine/Debug.h"
#include "RenderFixtures.h"

using namespace rendertest;
namespace Quat = engine::Quat;
using render::DrawItem;
using render::Eye;
using render::OverlayItem;
using render::RenderCamera;

namespace {

// The tangent applies to all four sides of the view. At 1 the view reaches 45 degrees each way, so
// a cube face straight ahead fills the eye exactly.
RenderCamera CameraLooking(const engine::Quaternion& rotation, float tangent = 1.0f) {
    RenderCamera camera;
    camera.rotation = rotation;
    camera.fov = {tangent, tangent, tangent, tangent};
    return camera;
}

// The remaining fields keep their defaults, and tests set sub-mesh, order, alpha or model matrix
// on the returned item.
DrawItem ItemOf(std::shared_ptr<engine::Mesh> mesh, std::shared_ptr<engine::Material> material) {
    DrawItem item;
    item.mesh = std::move(mesh);
    item.material = std::move(material);
    return item;
}

}  // namespace

// Each face of the cube has its own colour, so the centre pixel alone tells which way the camera
// looks. Positive yaw turns right and positive pitch turns down.
TEST_F(GlRendererTest, SkyFaceAheadFollowsTheCameraTurn) {
    auto sky = SkyItems(MakeSkyCube());
    struct Case {
        const char* what;
        engine::Quaternion rotation;
        Rgba center;
    };
    const Case cases[] = {
        {"identity looks at the front (+z)", Quat::Identity(), Colors::kRed},
        {"yaw 90 looks right (+x)", Quat::Euler(0, 90, 0), Colors::kGreen},
        {"yaw 180 looks back", Quat::Euler(0, 180, 0), Colors::kBlue},
        {"yaw -90 looks left", Quat::Euler(0, -90, 0), Colors::kYellow},
        {"pitch -90 looks up", Quat::Euler(-90, 0, 0), Colors::kCyan},
        {"pitch 90 looks down", Quat::Euler(90, 0, 0), Colors::kMagenta},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        renderer->RenderEye(Eye::Left, CameraLooking(c.rotation), sky);
        EXPECT_TRUE(RgbNear(Center(), c.center));
    }
}

TEST_F(GlRendererTest, WideViewShowsTheSideFacesOnTheirSides) {
    auto sky = SkyItems(MakeSkyCube());
    // tan 63 degrees each way: the edges of the view reach past the front face.
    renderer->RenderEye(Eye::Left, CameraLooking(Quat::Identity(), 2.0f), sky);
    // Eye() here is the function that reads the picture back. In Eye::Left the name before the ::
    // is looked up among types and namespaces only, so it still means render::Eye.
    auto px = Eye();
    const auto size = renderer->eyeSize();
    EXPECT_TRUE(RgbNear(PixelAt(px, size, 32, 32), Colors::kRed));
    // The view spans slopes from -2 to 2 and the front face ends at 1. Column 62 looks along a
    // slope of about 1.9, well inside the side face.
    EXPECT_TRUE(RgbNear(PixelAt(px, size, 62, 32), Colors::kGreen)) << "+x is on the right";
    EXPECT_TRUE(RgbNear(PixelAt(px, size, 1, 32), Colors::kYellow)) << "-x is on the left";
    EXPECT_TRUE(RgbNear(PixelAt(px, size, 32, 1), Colors::kCyan)) << "+y is at the top";
    EXPECT_TRUE(RgbNear(PixelAt(px, size, 32, 62), Colors::kMagenta)) << "-y is at the bottom";
}

TEST_F(GlRendererTest, FacePictureIsUprightAndNotMirrored) {
    // Rows top to bottom: red green / blue white.
    auto picture = std::make_shared<engine::Texture>(
        2, 2, std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    // The two-by-two picture replaces the material of the first item only, which is the front
    // face. That face fills the view, so each texel covers a quarter of the eye.
    auto sky = SkyItems(MakeSkyCube());
    sky[0].material = MakeMaterial("Skybox/UndistortSkyMesh", picture);
    renderer->RenderEye(Eye::Left, CameraLooking(Quat::Identity()), sky);
    auto px = Eye();
    const auto size = renderer->eyeSize();
    // The samples lie close to the corners because neighbouring texels can blend towards the
    // middle. Four different colours are needed to tell a mirrored picture from a rotated or
    // flipped one.
    EXPECT_TRUE(RgbNear(PixelAt(px, size, 6, 6), Colors::kRed)) << "top left";
    EXPECT_TRUE(RgbNear(PixelAt(px, size, 57, 6), Colors::kGreen)) << "top right";
    EXPECT_TRUE(RgbNear(PixelAt(px, size, 6, 57), Colors::kBlue)) << "bottom left";
    EXPECT_TRUE(RgbNear(PixelAt(px, size, 57, 57), Colors::kWhite)) << "bottom right";
}

TEST_F(GlRendererTest, SkyMaterialRotationAndTint) {
    // An empty optional leaves the property off the material, which is a different case from
    // setting it to its neutral value.
    struct Case {
        const char* what;
        std::optional<float> rotation;
        std::optional<engine::Color> tint;
        Rgba center;
    };
    // Rotation counts from 180: a value r brings ahead the face that a camera yaw of r - 180 would
    // show, so 270 gives the right face and 0 the back one. The tint is doubled when applied, so
    // 0.5 is neutral, and 0.25 turns 255 into 127.5, about 128.
    const Case cases[] = {
        {"no properties", std::nullopt, std::nullopt, Colors::kRed},
        {"rotation 180 shows the faces as made", 180.0f, std::nullopt, Colors::kRed},
        {"rotation 270 brings the right face ahead", 270.0f, std::nullopt, Colors::kGreen},
        {"rotation 0 brings the back face ahead", 0.0f, std::nullopt, Colors::kBlue},
        {"rotation 90 brings the left face ahead", 90.0f, std::nullopt, Colors::kYellow},
        {"rotation -90 is 270", -90.0f, std::nullopt, Colors::kGreen},
        {"grey 0.5 tint leaves the colour", std::nullopt, engine::Color{0.5f, 0.5f, 0.5f, 0.5f}, Colors::kRed},
        {"tint 0.25 halves it", std::nullopt, engine::Color{0.25f, 0.25f, 0.25f, 0.5f}, {128, 0, 0, 255}},
        {"black tint blackens", std::nullopt, engine::Color{0, 0, 0, 0.5f}, Colors::kBlack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto sky = SkyItems(MakeSkyCube());
        for (auto& item : sky) {
            // The properties go onto a copy, so the material that came with the item is left
            // unchanged for anything else that holds it.
            auto material = std::make_shared<engine::Material>(*item.material);
            if (c.rotation) material->SetFloat("_Rotation", *c.rotation);
            if (c.tint) material->SetColor("_Tint", *c.tint);
            item.material = material;
        }
        renderer->RenderEye(Eye::Left, CameraLooking(Quat::Identity()), sky);
        EXPECT_TRUE(RgbNear(Center(), c.center));
    }
}

TEST_F(GlRendererTest, OpaqueQuadShowsItsFrontAndCullsItsBack) {
    // One quad is looked at three times. Green means its front was drawn; black is the cleared
    // background and means the face was culled.
    auto quad = MakeQuad(2.0f);
    auto item = ItemOf(quad, MakeMaterial("Unlit/Texture", SolidTexture(Colors::kGreen)));
    RenderCamera camera = CameraLooking(Quat::Identity());
    // RenderEye takes a span, so a single item can be passed by address without building a vector.
    renderer->RenderEye(Eye::Left, camera, std::span(&item, 1));
    EXPECT_TRUE(RgbNear(Center(), Colors::kGreen));

    // Seen from behind (the camera turned round and moved past it).
    camera.position = {0, 0, 4};
    camera.rotation = Quat::Euler(0, 180, 0);
    renderer->RenderEye(Eye::Left, camera, std::span(&item, 1));
    EXPECT_TRUE(RgbNear(Center(), Colors::kBlack));

    // A mirroring scale turns the winding over, yet the same side stays the front.
    item.model = render::ModelMatrix({0, 0, 0}, Quat::Identity(), {-1, 1, 1});
    // The camera is back at its first pose, so the mirrored model matrix is the only difference
    // from the first draw.
    renderer->RenderEye(Eye::Left, CameraLooking(Quat::Identity()), std::span(&item, 1));
    EXPECT_TRUE(RgbNear(Center(), Colors::kGreen)) << "a mirrored quad still shows its front";
}

TEST_F(GlRendererTest, OpaqueItemsHideWhatIsBehindThem) {
    auto sky = SkyItems(MakeSkyCube());
    // Listed before the sky and nearer than it: still in front.
    auto near = ItemOf(MakeQuad(2.0f, 0.5f), MakeMaterial("Unlit/Color"));
    // The blue is set on a material made here, which then takes the place of the one the item was
    // created with.
    auto material = std::make_shared<engine::Material>("Unlit/Color");
    material->SetColor(engine::Color{0, 0, 1, 1});
    near.material = material;
    std::vector<DrawItem> items{near};
    items.insert(items.end(), sky.begin(), sky.end());
    renderer->RenderEye(Eye::Left, CameraLooking(Quat::Identity()), items);
    EXPECT_TRUE(RgbNear(Center(), Colors::kBlue));
    // A pixel away from the small quad still shows red, which proves the sky was drawn and that
    // the quad hides only what lies behind it.
    EXPECT_TRUE(RgbNear(EyePixel(2, 2), Colors::kRed));
}

// Both skies share one mesh and surround both cameras, so nothing but the culling mask can keep an
// eye from seeing the wrong one.
TEST_F(GlRendererTest, EyeCamerasSeeOnlyTheirOwnSkyLayer) {
    constexpr int kLeftSky = 8;
    constexpr int kRightSky = 9;
    auto mesh = MakeSkyCube();
    auto leftSky = SkyItems(mesh, kLeftSky);
    auto rightSky = SkyItems(mesh, kRightSky);
    for (auto& item : rightSky) item.material = MakeMaterial("Skybox/UndistortSkyMesh", SolidTexture(Colors::kGreen));
    for (auto& item : leftSky) item.material = MakeMaterial("Skybox/UndistortSkyMesh", SolidTexture(Colors::kRed));
    std::vector<DrawItem> scene = rightSky;
    scene.insert(scene.end(), leftSky.begin(), leftSky.end());

    RenderCamera left = CameraLooking(Quat::Identity());
    // Bit n of the mask stands for layer n. Clearing bit 9 leaves the left camera every layer
    // except the right sky, and clearing bit 8 does the reverse for the right camera.
    left.cullingMask = ~(1u << kRightSky);
    RenderCamera right = CameraLooking(Quat::Identity());
    right.cullingMask = ~(1u << kLeftSky);
    // Both eyes are drawn before either is read, so this also shows that the second draw leaves
    // the first eye's picture alone.
    renderer->RenderEye(Eye::Left, left, scene);
    renderer->RenderEye(Eye::Right, right, scene);
    EXPECT_TRUE(RgbNear(Center(Eye::Left), Colors::kRed));
    EXPECT_TRUE(RgbNear(Center(Eye::Right), Colors::kGreen));

    // This reuses the left camera with an empty mask. The eye showed red a moment ago, so black
    // also proves that the clear took place although no item was drawn.
    RenderCamera neither = left;
    neither.cullingMask = 0;
    renderer->RenderEye(Eye::Left, neither, scene);
    EXPECT_TRUE(RgbNear(Center(Eye::Left), Colors::kBlack)) << "an empty mask draws nothing";
}

TEST_F(GlRendererTest, FadeOverlayDarkensTheWholeEye) {
    auto sky = SkyItems(MakeSkyCube());
    struct Case {
        float alpha;
        Rgba center;
    };
    // Black at alpha 0.5 leaves half of the red: 255 * 0.5 = 127.5, about 128. Alpha 0 must change
    // nothing.
    const Case cases[] = {{1.0f, Colors::kBlack}, {0.0f, Colors::kRed}, {0.5f, {128, 0, 0, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "alpha " << c.alpha);
        const OverlayItem fade = OverlayItem::Fade({0, 0, 0, c.alpha});
        renderer->RenderEye(Eye::Left, CameraLooking(Quat::Identity()), sky, std::span(&fade, 1));
        EXPECT_TRUE(RgbNear(Center(), c.center));
        // The fade has to reach the outermost pixels, (0, 0) and (63, 63), since a gap at the edge
        // would let the scene show through.
        EXPECT_TRUE(RgbNear(EyePixel(0, 0), c.center)) << "corner";
        EXPECT_TRUE(RgbNear(EyePixel(63, 63), c.center)) << "corner";
    }
}

TEST_F(GlRendererTest, OverlayQuadSitsInItsRectangle) {
    auto sky = SkyItems(MakeSkyCube());
    // The upper right quarter of the eye, (0, 0) being the lower left.
    const OverlayItem mark = OverlayItem::Quad(0.5f, 0.5f, 0.5f, 0.5f, SolidTexture(Colors::kWhite));
    renderer->RenderEye(Eye::Left, CameraLooking(Quat::Identity()), sky, std::span(&mark, 1));
    // The rectangle counts y from the bottom but pixels count rows from the top, so it covers
    // columns 32 to 63 and rows 0 to 31. The check at (48, 48) would turn white if the two were
    // mixed up.
    EXPECT_TRUE(RgbNear(EyePixel(48, 16), Colors::kWhite));
    EXPECT_TRUE(RgbNear(EyePixel(16, 16), Colors::kRed));
    EXPECT_TRUE(RgbNear(EyePixel(48, 48), Colors::kRed));
}

TEST_F(GlRendererTest, UiGroupAlphaBlendsOverBlack) {
    auto item = ItemOf(MakeQuad(2.0f), MakeMaterial("UI/Default", SolidTexture(Colors::kWhite)));
    // White at half alpha over the black clear gives 127.5, about 128, in each channel.
    item.groupAlpha = 0.5f;
    renderer->RenderEye(Eye::Left, CameraLooking(Quat::Identity()), std::span(&item, 1));
    EXPECT_TRUE(RgbNear(Center(), {128, 128, 128, 255}));

    // Colour and vertex colours multiply in, and the alpha of "_Color" with the group's.
    auto material = std::make_shared<engine::Material>(*item.material);
    material->SetColor(engine::Color{1, 1, 1, 0.5f});
    auto coloured = MakeQuad(2.0f);
    // One colour for each of the quad's four vertices. Red takes out green and blue, and the two
    // alphas multiply to 0.5 * 0.5 = 0.25, so the red channel ends at 255 * 0.25, about 64.
    coloured->SetColors(std::vector<engine::Color>(4, engine::Color{1, 0, 0, 1}));
    item = ItemOf(coloured, material);
    item.groupAlpha = 0.5f;
    renderer->RenderEye(Eye::Left, CameraLooking(Quat::Identity()), std::span(&item, 1));
    EXPECT_TRUE(RgbNear(Center(), {64, 0, 0, 255}));

    // Comparisons with NaN are false, so it can slip through a range check written the simple way.
    // The rule here is that such an item is not seen at all.
    item.groupAlpha = std::nanf("");
    renderer->RenderEye(Eye::Left, CameraLooking(Quat::Identity()), std::span(&item, 1));
    EXPECT_TRUE(RgbNear(Center(), Colors::kBlack)) << "a NaN group alpha is invisible";
}

TEST_F(GlRendererTest, UiItemsDrawBySortingOrder) {
    struct Case {
        int redOrder, greenOrder;
        Rgba top;
    };
    // Listed red first; the higher order draws last, on top; a tie keeps the list order.
    const Case cases[] = {{1, 0, Colors::kRed}, {0, 1, Colors::kGreen}, {0, 0, Colors::kGreen}};
    // Red stands first in the list each time, so only the first case, where its order is higher,
    // can put it on top. In the tie the later item, green, covers it.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "red " << c.redOrder << " green " << c.greenOrder);
        auto red = ItemOf(MakeQuad(2.0f), MakeMaterial("UI/Default", SolidTexture(Colors::kRed)));
        red.sortingOrder = c.redOrder;
        auto green = ItemOf(MakeQuad(3.0f, 1.5f), MakeMaterial("UI/Default", SolidTexture(Colors::kGreen)));
        green.sortingOrder = c.greenOrder;
        std::vector<DrawItem> items{red, green};
        renderer->RenderEye(Eye::Left, CameraLooking(Quat::Identity()), items);
        EXPECT_TRUE(RgbNear(Center(), c.top));
    }
}

TEST_F(GlRendererTest, CameraWithoutClearColourKeepsThePreviousPicture) {
    RenderCamera camera = CameraLooking(Quat::Identity());
    // The first draw has no items, so the blue comes from the clear alone.
    camera.clearColor = engine::Color{0, 0, 1, 1};
    renderer->RenderEye(Eye::Left, camera, {});
    // With the optional emptied the second draw neither clears nor draws, and the blue must still
    // be there.
    camera.clearColor.reset();
    renderer->RenderEye(Eye::Left, camera, {});
    EXPECT_TRUE(RgbNear(Center(), Colors::kBlue));
}

TEST_F(GlRendererTest, TextureIsUploadedAgainAfterItsPixelsChange) {
    auto texture = SolidTexture(Colors::kRed);
    auto item = ItemOf(MakeQuad(2.0f), MakeMaterial("Unlit/Texture", texture));
    const RenderCamera camera = CameraLooking(Quat::Identity());
    renderer->RenderEye(Eye::Left, camera, std::span(&item, 1));
    EXPECT_TRUE(RgbNear(Center(), Colors::kRed));
    // A handle of 0 means there is no copy on the GPU. Equal revisions mean that copy matches the
    // CPU pixels, which is how a repeated draw can do without another upload.
    EXPECT_NE(texture->gpuHandle(), 0u);
    EXPECT_EQ(texture->uploadedRevision(), texture->revision());

    // The pixels are edited in place and no further call announces the change, so taking this
    // reference is the only sign the texture gets.
    auto& pixels = texture->mutablePixels();
    // Each pixel takes four bytes. Setting the first to 0 and the second to 255 turns solid red
    // into green; blue and alpha can stay as they are.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 0;
        pixels[i + 1] = 255;
    }
    renderer->RenderEye(Eye::Left, camera, std::span(&item, 1));
    EXPECT_TRUE(RgbNear(Center(), Colors::kGreen));
    EXPECT_EQ(texture->uploadedRevision(), texture->revision());

    // Once uploaded, the CPU copy may go; the GPU copy keeps drawing.
    texture->ReleaseCpuPixels();
    // The CPU pixels are gone at this point, so a renderer that tried to upload again would have
    // nothing to draw from.
    renderer->RenderEye(Eye::Left, camera, std::span(&item, 1));
    EXPECT_TRUE(RgbNear(Center(), Colors::kGreen));
}

TEST_F(GlRendererTest, DeadTexturesAndMeshesLeaveTheGpu) {
    // Kept outside the block because the texture object no longer exists when the name is checked.
    GLuint name = 0;
    {
        auto texture = SolidTexture(Colors::kRed);
        auto item = ItemOf(MakeQuad(2.0f), MakeMaterial("Unlit/Texture", texture));
        renderer->RenderEye(Eye::Left, CameraLooking(Quat::Identity()), std::span(&item, 1));
        name = texture->gpuHandle();
        // This must stop the test: glIsTexture also returns false for 0, so the final check would
        // pass without proving anything.
        ASSERT_NE(name, 0u);
        EXPECT_EQ(renderer->residentTextureCount(), 1u);
        EXPECT_EQ(renderer->residentMeshCount(), 1u);
    }
    // The next frame deletes them.
    renderer->RenderEye(Eye::Left, CameraLooking(Quat::Identity()), {});
    // Leaving the block dropped the last owners of the texture, the material and the mesh. The
    // counts fall only after another RenderEye, so an object's death alone does not free its GPU
    // memory.
    EXPECT_EQ(renderer->residentTextureCount(), 0u);
    EXPECT_EQ(renderer->residentMeshCount(), 0u);
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
}

// Textures are shared objects that may live longer than the renderer that uploaded them, while a
// GL name has a meaning only within its own context.
TEST_F(GlRendererTest, TexturesOutliveTheRendererAndUploadToTheNextOne) {
    auto texture = SolidTexture(Colors::kGreen);
    auto item = ItemOf(MakeQuad(2.0f), MakeMaterial("Unlit/Texture", texture));
    renderer->RenderEye(Eye::Left, CameraLooking(Quat::Identity()), std::span(&item, 1));
    ASSERT_NE(texture->gpuHandle(), 0u);
    // Destroying the renderer has to clear the handle in textures that are still alive. A stale
    // number could name an unrelated texture in the next context.
    renderer.reset();
    EXPECT_EQ(texture->gpuHandle(), 0u) << "a dead context's texture name must not be reused";

    std::string error;
    // The new renderer goes into the fixture's own member with the same options, so the read-back
    // helpers work on it from here on.
    renderer = render::GlRenderer::CreateHeadless(options, error);
    ASSERT_TRUE(renderer) << error;
    // The same item is drawn again, so its mesh as well as its texture has to be uploaded anew.
    renderer->RenderEye(Eye::Left, CameraLooking(Quat::Identity()), std::span(&item, 1));
    EXPECT_TRUE(RgbNear(Center(), Colors::kGreen));
}

TEST_F(GlRendererTest, FaultyItemsAreSkippedWithOneWarning) {
    // Captures what is logged from here on, so the warnings can be counted and searched at the
    // end.
    engine::ScopedLogCapture log;
    auto broken = MakeQuad(2.0f);
    // Index 99 points past the quad's four vertices, so drawing it would read outside the vertex
    // data.
    broken->SetTriangles({0, 1, 99}, 0);
    // An 8 by 8 picture needs 8 * 8 * 4 = 256 bytes and this one has 10.
    auto badPixels = std::make_shared<engine::Texture>(8, 8, std::vector<std::uint8_t>(10, 255));
    std::vector<DrawItem> items{
        ItemOf(broken, MakeMaterial("Unlit/Color")),
        ItemOf(MakeQuad(2.0f), MakeMaterial("No/Such Shader")),
        ItemOf(MakeQuad(2.0f), MakeMaterial("Unlit/Texture")),
    };
    // The third item asks for a sub-mesh its quad does not have. Only three warnings are expected
    // for the four faults, and the messages checked below name the other three.
    items[2].subMesh = 3;
    items.push_back(ItemOf(MakeQuad(2.0f, 0.25f), MakeMaterial("Unlit/Texture", badPixels)));
    // Two frames show that a fault is reported once and not on every draw.
    for (int frame = 0; frame < 2; ++frame) renderer->RenderEye(Eye::Left, CameraLooking(Quat::Identity()), items);
    // This pixel lies outside the small quad added last, so black means that none of the three
    // skipped items drew anything.
    EXPECT_TRUE(RgbNear(EyePixel(16, 16), Colors::kBlack));
    // The texture that cannot be uploaded draws as white.
    EXPECT_TRUE(RgbNear(Center(), Colors::kWhite));
    EXPECT_EQ(log.sink().Count(engine::LogLevel::Warning), 3u);
    EXPECT_TRUE(log->Contains("sub-mesh 0"));
    EXPECT_TRUE(log->Contains("No/Such Shader"));
    EXPECT_TRUE(log->Contains("no pixels of its size"));
}

TEST_F(GlRendererTest, CompositeShowsEachEyeThroughItsLens) {
    // Left eye red with its left half white; right eye green.
    RenderCamera camera = CameraLooking(Quat::Identity());
    camera.clearColor = engine::Color{1, 0, 0, 1};
    // The white half makes the left picture uneven from side to side, so a mirrored eye would be
    // noticed below.
    const OverlayItem leftHalf = OverlayItem::Quad(0.0f, 0.0f, 0.5f, 1.0f, nullptr, engine::Color::White());
    renderer->RenderEye(Eye::Left, camera, {}, std::span(&leftHalf, 1));
    camera.clearColor = engine::Color{0, 1, 0, 1};
    renderer->RenderEye(Eye::Right, camera, {});
    // Must come after both RenderEye calls, since it reads the pictures they left behind.
    renderer->Composite();

    const auto size = renderer->frameSize();
    ASSERT_EQ(size, (render::FrameSize{128, 64}));
    auto px = renderer->ReadPixels();
    ASSERT_EQ(px.size(), 128u * 64u * 4u);
    const auto& profile = renderer->viewerProfile();
    // Turns a point on the physical screen into a pixel. Half the screen's width becomes 0.5 * 128
    // = 64, and y is flipped because screen points count from the bottom and rows from the top.
    auto pixelOf = [&](render::ScreenPoint p) {
        int x = static_cast<int>(p.x / profile.screen.width * size.width);
        int y = size.height - 1 - static_cast<int>(p.y / profile.screen.height * size.height);
        return PixelAt(px, size, x, y);
    };
    const auto leftLens = render::LensCenterOnScreen(profile, Eye::Left);
    const auto rightLens = render::LensCenterOnScreen(profile, Eye::Right);
    // The two samples lie just either side of the lens axis, where the white half meets the red
    // one. They show both that the middle of the eye picture sits on the axis and that left stays
    // left.
    EXPECT_TRUE(RgbNear(pixelOf({leftLens.x - 0.005f, leftLens.y}), Colors::kWhite, 8)) << "left of the left lens";
    EXPECT_TRUE(RgbNear(pixelOf({leftLens.x + 0.005f, leftLens.y}), Colors::kRed, 8)) << "right of the left lens";
    EXPECT_TRUE(RgbNear(pixelOf(rightLens), Colors::kGreen, 8));
    // The lenses show nothing beyond their field of view.
    EXPECT_TRUE(RgbNear(PixelAt(px, size, 0, 0), Colors::kBlack));
    // Index 3 is the alpha byte. The pixel is in the middle of the frame, where the halves of the
    // two eyes meet.
    EXPECT_EQ(PixelAt(px, size, 64, 32)[3], 255) << "the final frame is opaque";
}
