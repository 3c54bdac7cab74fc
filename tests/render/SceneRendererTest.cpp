/*
 * Runs SceneRenderer against a NullRenderer, which keeps the passes of a frame as data, so camera
 * order, culling, overlays, canvas quads and text caching can be checked without GL. A test
 * changes objects or cameras in StereoWorld, calls Step, and then reads the passes from lastFrame;
 * the scene renderer does its work inside that Step and is not called directly. Passes come in
 * drawing order: with the world's cameras as they are built, 0 is the left eye, 1 the right eye,
 * and 2 and 3 are the UI camera in the left and the right eye. Many checks rely on these
 * positions.
 */
#include "render/SceneRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/RawImage.h"
#include "engine/Text.h"
#include "platform/StereoKit.h"
#include "render/NullRenderer.h"
#include "SceneFixtures.h"

using namespace rendertest;
using engine::CameraClearFlags;
using engine::CameraEye;
using render::Eye;
using render::NullRenderer;
using render::SceneRenderer;

namespace {

// The error text is dropped here. Tests that show no text pass null instead of a rasteriser.
std::unique_ptr<render::TextRasterizer> Fonts() {
    std::string error;
    return render::TextRasterizer::Create({}, error);
}

// The scene is constructed from the world's engine and the renderer, so both must be declared
// before it; that also destroys it first. The 200 by 100 frame gives each eye a view of 100 by
// 100.
class SceneRendererTest : public ::testing::Test {
protected:
    StereoWorld world;
    NullRenderer renderer{{200, 100}};
    SceneRenderer scene{world.engine, renderer, Fonts(), SceneRenderer::Options{false}};

    // The passes of the last frame as "eye:camera" in drawing order; the
    // cameras differ in their culling masks.
    std::vector<std::string> Passes() const {
        // A pass carries a mask but no camera name, so the name is found by comparing masks as
        // they are now, not as they were when the frame was drawn. Call this before changing a
        // mask. If two cameras shared one, the later in the list would win. A mask of 0, or one
        // that matches no camera, reads as "blank".
        std::vector<std::string> out;
        for (const auto& p : renderer.lastFrame()) {
            std::string camera = "blank";
            for (const engine::Camera* c : {world.left, world.right, world.ui}) {
                if (p.camera.cullingMask != 0 && c->cullingMask == p.camera.cullingMask) {
                    camera = c->gameObject().name();
                }
            }
            out.push_back(std::string(p.eye == Eye::Left ? "L:" : "R:") + camera);
        }
        return out;
    }
    // The blended items a pass drew, by mesh name.
    static std::vector<std::string> DrawnNames(const NullRenderer::EyePass& pass) {
        std::vector<std::string> out;
        for (const auto& item : pass.drawn) out.push_back(item.mesh->name);
        return out;
    }
    // Searches from the back and so finds the UI camera's latest pass for the eye. With no match
    // it records a failure and returns the first pass, so that the caller still has something to
    // refer to; that needs a frame with at least one pass. The reference points into the
    // renderer's last frame, so fetch it again after a Step.
    const NullRenderer::EyePass& UiPass(Eye eye) const {
        for (auto it = renderer.lastFrame().rbegin(); it != renderer.lastFrame().rend(); ++it) {
            if (it->eye == eye && it->camera.cullingMask == world.ui->cullingMask) return *it;
        }
        ADD_FAILURE() << "no UI pass";
        return renderer.lastFrame().front();
    }
};

}  // namespace

TEST_F(SceneRendererTest, CamerasDrawByDepthIntoTheirEyesAndTheUiIntoBoth) {
    world.BothSkies();
    // A head camera that draws and clears nothing, as the rig's main camera.
    auto& main = world.engine.CreateObject("Main", &world.head).AddComponent<engine::Camera>();
    // With an empty mask and nothing to clear, this camera yields no pass at all, so its depth of
    // -1 puts nothing at the front of the list.
    main.cullingMask = 0;
    main.clearFlags = CameraClearFlags::Nothing;
    main.depth = -1.0f;
    world.Step();
    // The eye cameras share depth 0 and come out left before right, the order in which they were
    // made. The UI camera at depth 1 follows, as one camera with two passes.
    EXPECT_EQ(Passes(), (std::vector<std::string>{"L:LeftEye", "R:RightEye", "L:UICamera", "R:UICamera"}));
    EXPECT_EQ(renderer.compositeCount(), 1);
    EXPECT_EQ(renderer.presentCount(), 0) << "presenting is the loop's";

    // Depth decides, not creation order.
    world.left->depth = 2.0f;
    world.Step();
    // The depths are now 0 for the right eye, 1 for the UI and 2 for the left eye. The UI camera's
    // two passes stay together, and the left eye's own camera draws over its UI.
    EXPECT_EQ(Passes(), (std::vector<std::string>{"R:RightEye", "L:UICamera", "R:UICamera", "L:LeftEye"}));
}

TEST_F(SceneRendererTest, EachEyeSeesOnlyItsOwnSky) {
    world.BothSkies();
    world.Step();
    // The sizes are asserted rather than expected, because the lines below index into these lists.
    // Six items per eye are the six sub-meshes of the one sky that eye's mask lets through.
    ASSERT_EQ(renderer.lastFrame().size(), 4u);
    const auto& leftPass = renderer.lastFrame()[0];
    const auto& rightPass = renderer.lastFrame()[1];
    ASSERT_EQ(leftPass.drawn.size(), 6u);
    ASSERT_EQ(rightPass.drawn.size(), 6u);
    for (const auto& item : leftPass.drawn) EXPECT_EQ(item.layer, engine::Layers::LSky);
    for (const auto& item : rightPass.drawn) EXPECT_EQ(item.layer, engine::Layers::RSky);
    // Sub-mesh i with material i.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(leftPass.drawn[static_cast<std::size_t>(i)].subMesh, i);
}

TEST_F(SceneRendererTest, EyePosesFollowTheCamerasAndTheLensSeparation) {
    // A quarter turn moves the eye offsets from the x axis to the z axis, so an offset applied
    // along world x instead of the head's right would show up.
    world.Look(90.0f);
    world.Step();
    const auto& profile = renderer.viewerProfile();
    const engine::Vector3 headAt = world.head.transform().position();
    const engine::Vector3 headRight = world.head.transform().right();
    struct Case {
        std::size_t pass;
        Eye eye;
        engine::Vector3 position;
    };
    // StereoWorld already places the eye cameras 0.03 to each side, so their passes must use those
    // positions as they are; adding the lens offset again would double the separation. The UI
    // camera sits at the head itself, so its two passes get the offset from the profile: with a
    // separation of 0.060, -0.03 for the left eye and 0.03 for the right.
    const Case cases[] = {
        {0, Eye::Left, world.left->transform().position()},
        {1, Eye::Right, world.right->transform().position()},
        {2, Eye::Left, headAt + headRight * render::EyeOffsetX(profile, Eye::Left)},
        {3, Eye::Right, headAt + headRight * render::EyeOffsetX(profile, Eye::Right)},
    };
    ASSERT_EQ(renderer.lastFrame().size(), 4u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pass);
        const auto& pass = renderer.lastFrame()[c.pass];
        EXPECT_EQ(pass.eye, c.eye);
        EXPECT_NEAR(glm::distance(pass.camera.position, c.position), 0.0f, 1e-5f);
        EXPECT_LT(engine::Quat::Angle(pass.camera.rotation, world.head.transform().rotation()), 0.01f);
        // The frustum is taken per eye, also for the UI camera, whose two passes must match the
        // lens they are seen through.
        const auto frustum = render::EyeFrustum(profile, c.eye);
        EXPECT_FLOAT_EQ(pass.camera.fov.left, frustum.left);
        EXPECT_FLOAT_EQ(pass.camera.fov.right, frustum.right);
    }
    // Turned right, the head's right is world -z: the left eye lies towards +z.
    EXPECT_GT(renderer.lastFrame()[2].camera.position.z, renderer.lastFrame()[3].camera.position.z);
    // Rays through the cameras use the eye view's size.
    EXPECT_EQ(world.ui->pixelWidth(), 100);
    // Each eye has half of the 200 wide frame and its full height.
    EXPECT_EQ(world.ui->pixelHeight(), 100);
}

TEST_F(SceneRendererTest, ClearFlagsBecomeWhatTheEyePassClears) {
    struct Case {
        CameraClearFlags flags;
        bool clearsColour;
        bool clearsDepth;
    };
    const Case cases[] = {
        {CameraClearFlags::Skybox, true, true},
        {CameraClearFlags::SolidColor, true, true},
        {CameraClearFlags::Depth, false, true},
        {CameraClearFlags::Nothing, false, false},
    };
    // With the UI camera on, the last pass of the left eye would be that camera's, which clears
    // depth only, and the checks below would look at the wrong pass.
    world.right->gameObject().SetActive(false);
    world.ui->SetEnabled(false);
    world.left->backgroundColor = engine::Color{0.2f, 0.3f, 0.4f, 1.0f};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        world.left->clearFlags = c.flags;
        world.Step();
        const auto* pass = renderer.LastPass(Eye::Left);
        ASSERT_TRUE(pass);
        EXPECT_EQ(pass->camera.clearColor.has_value(), c.clearsColour);
        // Skybox clears to the background colour just as SolidColor does. For the other two flags
        // the colour is absent and must not be dereferenced.
        if (c.clearsColour) {
            EXPECT_EQ(*pass->camera.clearColor, world.left->backgroundColor);
        }
        EXPECT_EQ(pass->camera.clearDepth, c.clearsDepth);
    }
}

TEST_F(SceneRendererTest, AnEyeNoCameraDrewIsClearedBlack) {
    // Switches one camera off by its component and the other by its object; both ways must keep it
    // from drawing.
    world.right->SetEnabled(false);
    world.ui->gameObject().SetActive(false);
    world.Step();
    // One pass is the left camera's and the other a filler for the right eye. The filler draws no
    // layer and clears to black, as no camera is left to replace what that view held before.
    ASSERT_EQ(renderer.lastFrame().size(), 2u);
    const auto* right = renderer.LastPass(Eye::Right);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->camera.cullingMask, 0u);
    ASSERT_TRUE(right->camera.clearColor);
    EXPECT_EQ(*right->camera.clearColor, engine::Color::Black());
}

TEST_F(SceneRendererTest, OverlaysFollowTheirCameraInEachEyeAndHooksRunAfter) {
    std::vector<std::string> log;
    // Logs one entry per camera and eye, so the UI camera appears twice, while the fade goes to
    // the left eye's camera alone.
    scene.AddOverlaySource([&](const engine::Camera& camera, Eye eye, std::vector<render::OverlayItem>& out) {
        log.push_back(camera.gameObject().name() + (eye == Eye::Left ? ".L" : ".R"));
        if (&camera == world.left) out.push_back(render::OverlayItem::Fade({0, 0, 0, 0.75f}));
    });
    for (engine::Camera* c : {world.left, world.right, world.ui}) {
        // The hook logs how many passes are pending when it runs. The counts 1, 2 and 4 show that
        // it comes after the camera's own passes, and for the UI camera once, after both eyes.
        c->AddPostRenderHook([&log, &r = renderer](engine::Camera& cam) {
            log.push_back(cam.gameObject().name() + ".post" + std::to_string(r.pendingPasses().size()));
        });
    }
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"LeftEye.L", "LeftEye.post1", "RightEye.R", "RightEye.post2",
                                             "UICamera.L", "UICamera.R", "UICamera.post4"}));
    ASSERT_EQ(renderer.lastFrame()[0].overlays.size(), 1u);
    EXPECT_FLOAT_EQ(renderer.lastFrame()[0].overlays[0].color.a, 0.75f);
    EXPECT_TRUE(renderer.lastFrame()[1].overlays.empty());

    // A camera that draws nothing still carries its overlays.
    world.left->cullingMask = 0;
    // Without a fade, a camera with this mask and these flags gives no pass, as the depth test
    // above shows. Here the overlay alone is reason enough for one, so a fade does not vanish with
    // the scene behind it.
    world.left->clearFlags = CameraClearFlags::Nothing;
    world.Step();
    ASSERT_FALSE(renderer.lastFrame().empty());
    EXPECT_EQ(renderer.lastFrame()[0].overlays.size(), 1u);
}

TEST_F(SceneRendererTest, AFrameTheFilterRefusesDrawsNothingButStillRunsTheCamerasHooks) {
    int hooks = 0;
    world.ui->AddPostRenderHook([&hooks](engine::Camera&) { ++hooks; });
    bool draw = false;
    int asked = 0;
    // The filter reads draw by reference, so the test can let frames through later without setting
    // a new filter.
    scene.SetDrawFilter([&] {
        ++asked;
        return draw;
    });
    // A deliberately wrong size: the later checks pass only if a refused frame sets the camera's
    // size again.
    world.ui->SetPixelSize(1, 1);
    world.Step();
    world.Step();
    // Two steps, two questions: the filter is asked once per frame, not once per camera or eye.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(scene.drewLastFrame());
    EXPECT_EQ(renderer.compositeCount(), 0);
    EXPECT_TRUE(renderer.pendingPasses().empty());
    EXPECT_EQ(hooks, 2);
    // Rays cast through the camera still see the eye view's size.
    EXPECT_EQ(world.ui->pixelWidth(), scene.EyeViewSize().width);
    EXPECT_EQ(world.ui->pixelHeight(), scene.EyeViewSize().height);

    draw = true;
    world.Step();
    EXPECT_TRUE(scene.drewLastFrame());
    EXPECT_EQ(renderer.compositeCount(), 1);
    EXPECT_EQ(Passes(), (std::vector<std::string>{"L:LeftEye", "R:RightEye", "L:UICamera", "R:UICamera"}));
    // One call for each of the three frames, refused or drawn, although the drawn one has two
    // passes for this camera.
    EXPECT_EQ(hooks, 3);
}

TEST_F(SceneRendererTest, MeshRenderersGiveOneItemPerMaterialedSubMesh) {
    auto& o = world.engine.CreateObject("Thing");
    o.transform().SetPosition({1.0f, 2.0f, 3.0f});
    o.AddComponent<engine::MeshFilter>(world.skyMesh);
    auto& r = o.AddComponent<engine::MeshRenderer>();
    // Materials pair with sub-meshes by position. The null skips sub-mesh 1 without shifting the
    // next one, so the second item is sub-mesh 2. The mesh has six sub-meshes, and the three
    // beyond the end of the list give no item.
    r.sharedMaterials = {MakeMaterial("Unlit/Color"), nullptr, MakeMaterial("Unlit/Texture")};
    r.sortingOrder = 7;
    world.Step();
    const auto& pass = renderer.lastFrame()[0];
    ASSERT_EQ(pass.items.size(), 2u);
    EXPECT_EQ(pass.items[0].subMesh, 0);
    EXPECT_EQ(pass.items[1].subMesh, 2);
    EXPECT_EQ(pass.items[1].sortingOrder, 7);
    // Matrices are stored by column, so model[3] is the translation.
    EXPECT_EQ(pass.items[0].model[3], engine::Vector4(1.0f, 2.0f, 3.0f, 1.0f));

    // Switched off, moved to a layer the eyes do not see, or inactive: nothing.
    r.SetEnabled(false);
    world.Step();
    EXPECT_TRUE(renderer.lastFrame()[0].items.empty());
    r.SetEnabled(true);
    o.SetLayer(engine::Layers::UI);
    world.Step();
    EXPECT_TRUE(renderer.lastFrame()[0].items.empty());
    // On the UI layer the same two items leave the eye passes and turn up in the UI camera's, so
    // layers and masks apply to meshes as they do to canvases.
    EXPECT_EQ(UiPass(Eye::Left).items.size(), 2u);
}

TEST_F(SceneRendererTest, CanvasGraphicsBecomeUiQuadsWithColourGroupAlphaAndOrder) {
    auto& canvas = world.Canvas("Panel", 2.0f, 3);
    auto& group = canvas.AddComponent<engine::CanvasGroup>();
    group.SetAlpha(0.5f);
    auto& back = world.Graphic<engine::Image>(canvas, "Back", {2.0f, 1.0f});
    back.color = engine::Color{1, 0, 0, 0.8f};
    auto& front = world.Graphic<engine::Image>(canvas, "Front");
    // Leaves the graphic's own color white; the tint set here is multiplied in on the way to the
    // material, which therefore gets 0.5 per channel.
    front.CrossFadeColor(engine::Color{0.5f, 0.5f, 0.5f, 1.0f});
    auto& hidden = world.Graphic<engine::Image>(canvas, "Hidden");
    // A graphic with alpha 0 is left out altogether, so the list below has two names and not
    // three.
    hidden.color.a = 0.0f;
    world.Step();

    const auto& pass = UiPass(Eye::Left);
    ASSERT_EQ(DrawnNames(pass), (std::vector<std::string>{"Back", "Front"}));
    const auto& b = pass.drawn[0];
    EXPECT_EQ(b.material->shaderName(), "UI/Default");
    // The group's alpha stays out of the material colour: alpha remains 0.8 here, and the 0.5
    // travels separately as groupAlpha.
    EXPECT_EQ(b.material->color(), (engine::Color{1, 0, 0, 0.8f}));
    EXPECT_FLOAT_EQ(b.groupAlpha, 0.5f);
    // The order comes from the canvas and is passed on to each of its graphics.
    EXPECT_EQ(b.sortingOrder, 3);
    EXPECT_EQ(b.layer, engine::Layers::UI);
    EXPECT_EQ(pass.drawn[1].material->color(), (engine::Color{0.5f, 0.5f, 0.5f, 1.0f}));
    // The quad spans the rectangle in the graphic's own plane.
    const auto& v = b.mesh->vertices();
    ASSERT_EQ(v.size(), 4u);
    // A size of 2 by 1 around the centre gives corners at 1 and 0.5 to each side. Vertex 0 is the
    // lower left and vertex 2 the upper right, unlike MakeQuad, where the upper right is vertex 3.
    EXPECT_EQ(v[0], engine::Vector3(-1.0f, -0.5f, 0.0f));
    EXPECT_EQ(v[2], engine::Vector3(1.0f, 0.5f, 0.0f));
    // The eye cameras leave the UI layer to the UI camera.
    for (const auto& p : renderer.lastFrame()) {
        if (p.camera.cullingMask != world.ui->cullingMask) {
            EXPECT_TRUE(p.drawn.empty());
        }
    }

    // A group at alpha 0 hides the whole canvas.
    group.SetAlpha(0.0f);
    world.Step();
    EXPECT_TRUE(UiPass(Eye::Left).drawn.empty());
}

TEST(SceneRendererOrderTest, BlendedItemsDrawBySortingOrderThenFarthestFirst) {
    struct Case {
        const char* what;
        float nearDistance, farDistance;
        int nearOrder, farOrder;
        std::vector<std::string> drawn;
    };
    // The third row sets order against distance: by distance the far image would come first, but
    // order 1 moves it behind the near one at order 0.
    const Case cases[] = {
        {"same order: farther first", 2.0f, 5.0f, 0, 0, {"FarImage", "NearImage"}},
        {"the order rules over distance", 2.0f, 5.0f, 1, 0, {"FarImage", "NearImage"}},
        {"a higher order on the far canvas draws it last", 2.0f, 5.0f, 0, 1, {"NearImage", "FarImage"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a fresh world, so no canvas of an earlier row ends up in the list.
        StereoWorld w;
        NullRenderer r{{200, 100}};
        SceneRenderer s{w.engine, r, nullptr, SceneRenderer::Options{false}};
        // Made near first, so creation order alone would draw it first.
        auto& nearCanvas = w.Canvas("Near", c.nearDistance, c.nearOrder);
        w.Graphic<engine::Image>(nearCanvas, "NearImage");
        auto& farCanvas = w.Canvas("Far", c.farDistance, c.farOrder);
        w.Graphic<engine::Image>(farCanvas, "FarImage");
        w.Step();
        std::vector<std::string> drawn;
        // Pass 2 is the UI camera in the left eye. The eye cameras still make passes 0 and 1
        // without a sky, because they clear their views.
        for (const auto& item : r.lastFrame().at(2).drawn) drawn.push_back(item.mesh->name);
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST_F(SceneRendererTest, ImageAndRawImageShowThePartOfTheTextureTheyName) {
    auto& canvas = world.Canvas("Panel");
    auto texture = SolidTexture(Colors::kWhite, 8);
    auto& image = world.Graphic<engine::Image>(canvas, "Sprite", {2.0f, 2.0f});
    image.sprite = std::make_shared<engine::Sprite>();
    image.sprite->texture = texture;
    // The sprite's rectangle is in pixels and is divided by the texture size of 8: x runs from 2 /
    // 8 = 0.25 to 6 / 8 = 0.75, and y from 0 to 2 / 8 = 0.25.
    image.sprite->rect = engine::Rect{2, 0, 4, 2};  // 2:1, in the lower half
    image.preserveAspect = true;
    auto& raw = world.Graphic<engine::RawImage>(canvas, "Raw");
    raw.texture = texture;
    // Already in fractions of the texture, so it is used as it stands: 0.5 + 0.5 = 1.0 across and
    // 0.5 + 0.25 = 0.75 up.
    raw.uvRect = engine::Rect{0.5f, 0.5f, 0.5f, 0.25f};
    world.Step();

    const auto& drawn = UiPass(Eye::Left).drawn;
    ASSERT_EQ(drawn.size(), 2u);
    // Both graphics refer to the one texture, and what they show of it is decided by the uv of
    // their quads.
    EXPECT_EQ(drawn[0].material->mainTexture(), texture);
    const auto& uv = drawn[0].mesh->uv();
    ASSERT_EQ(uv.size(), 4u);
    EXPECT_EQ(uv[0], engine::Vector2(0.25f, 0.0f));
    EXPECT_EQ(uv[2], engine::Vector2(0.75f, 0.25f));
    // Kept to 2:1 inside the 2 x 2 rectangle.
    EXPECT_EQ(drawn[0].mesh->vertices()[0], engine::Vector3(-1.0f, -0.5f, 0.0f));
    // At the full width of 2, a 2:1 picture is 1 high, so half a unit stays free above and below.
    EXPECT_EQ(drawn[0].mesh->vertices()[2], engine::Vector3(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(drawn[1].mesh->uv()[0], engine::Vector2(0.5f, 0.5f));
    EXPECT_EQ(drawn[1].mesh->uv()[2], engine::Vector2(1.0f, 0.75f));
}

TEST_F(SceneRendererTest, GraphicMeshesAreRebuiltOnlyWhenTheirShapeChanges) {
    auto& canvas = world.Canvas("Panel");
    auto& ring = world.Graphic<engine::Image>(canvas, "Ring");
    ring.type = engine::ImageType::Filled;
    ring.fillMethod = engine::FillMethod::Radial360;
    ring.SetFillAmount(0.25f);
    world.Step();
    // Held as a shared pointer of its own, so the mesh can still be compared after later frames
    // have replaced the pass it came from.
    auto mesh = UiPass(Eye::Left).drawn.at(0).mesh;
    const auto revision = mesh->revision();
    const auto triangles = mesh->GetTriangles(0).size();
    world.Step();
    world.Step();
    // The same object with the same revision means that two more frames neither replaced nor
    // refilled the mesh.
    EXPECT_EQ(UiPass(Eye::Left).drawn.at(0).mesh, mesh);
    EXPECT_EQ(mesh->revision(), revision);

    ring.SetFillAmount(0.75f);
    world.Step();
    // Read through the pointer taken earlier: a new fill amount refills the existing mesh instead
    // of making another. Three quarters of a turn need more triangles than one quarter, which the
    // next check uses.
    EXPECT_NE(mesh->revision(), revision);
    EXPECT_GT(mesh->GetTriangles(0).size(), triangles);

    // With nothing filled there is nothing to show, and the graphic drops out of the pass rather
    // than staying as an empty item.
    ring.SetFillAmount(0.0f);
    world.Step();
    EXPECT_TRUE(UiPass(Eye::Left).drawn.empty());
}

TEST_F(SceneRendererTest, TextsAreRasterisedOncePerContentAndAgainWhenTheyChange) {
    auto& canvas = world.Canvas("Panel");
    auto& a = world.Graphic<engine::Text>(canvas, "A", {200.0f, 40.0f});
    auto& b = world.Graphic<engine::Text>(canvas, "B", {200.0f, 40.0f});
    // The two labels agree in text, font size, colour and rectangle, so one rasterised texture can
    // serve both. Their own materials carry the colour.
    for (engine::Text* t : {&a, &b}) {
        t->SetText("<b>Lobby</b>");
        t->SetFontSize(20);
        t->color = engine::Color{0, 0, 1, 1};
    }
    world.Step();
    const auto& drawn = UiPass(Eye::Left).drawn;
    ASSERT_EQ(drawn.size(), 2u);
    const auto texture = drawn[0].material->mainTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(drawn[1].material->mainTexture(), texture) << "equal texts share one texture";
    EXPECT_EQ(scene.canvases().texts().size(), 1u);
    // Rasterised white at two pixels per unit, across the rectangle's width; the colour tints it.
    EXPECT_EQ(texture->width(), 400);
    // The first colour byte is 255 although the text is blue, so the blue comes from the material
    // alone.
    EXPECT_EQ(texture->pixels()[0], 255);
    EXPECT_EQ(drawn[0].material->color(), (engine::Color{0, 0, 1, 1}));
    // Upper left: the texture hangs from the rectangle's top edge.
    const auto& v = drawn[0].mesh->vertices();
    EXPECT_FLOAT_EQ(v[1].y, 20.0f);
    // Vertex 1 is the upper left corner, at half the rectangle's height of 40, and vertex 0 the
    // lower left. At two pixels per unit a texture 48 pixels high would reach 24 units down, to
    // -4.
    EXPECT_FLOAT_EQ(v[0].y, 20.0f - static_cast<float>(texture->height()) / 2.0f);

    world.Step();
    EXPECT_EQ(UiPass(Eye::Left).drawn[0].material->mainTexture(), texture) << "a steady text is not redrawn";

    b.SetText("Viewer");
    world.Step();
    EXPECT_NE(UiPass(Eye::Left).drawn[1].material->mainTexture(), texture);
    // The first texture is still in use by A, so the new text adds an entry and replaces none.
    EXPECT_EQ(scene.canvases().texts().size(), 2u);

    // Texts nobody shows leave the cache after a while.
    canvas.SetActive(false);
    // The loop includes its end value and so runs kKeepFrames + 1 steps, one more than the cache
    // keeps an unused text.
    for (std::uint64_t i = 0; i <= render::TextTextureCache::kKeepFrames; ++i) world.Step();
    EXPECT_EQ(scene.canvases().texts().size(), 0u);
    EXPECT_EQ(scene.canvases().graphicCount(), 0u);
}

TEST(SceneRendererProfileTest, ViewerProfileFollowsTheStereoKitDevice) {
    // A device with just enough in it for a viewer profile. Init gives it a separation of 0.07,
    // Replace swaps the profile later and marks the change, and the remaining overrides are empty
    // or answer false.
    class Device final : public platform::StereoDevice {
    public:
        explicit Device(platform::StereoKit& kit) : StereoDevice(kit) {}
        void Replace(float separation) {
            platform::ViewerProfile p;
            p.lenses.separation = separation;
            SetProfile(p);
            MarkProfileChanged();
        }
        void Init() override { Replace(0.07f); }
        void SetUILayerEnabled(bool) override {}
        void SetVRModeEnabled(bool) override {}
        void SetDistortionCorrectionEnabled(bool) override {}
        void SetSettingsButtonEnabled(bool) override {}
        void SetAlignmentMarkerEnabled(bool) override {}
        void SetVRBackButtonEnabled(bool) override {}
        void SetShowVrBackButtonOnlyInVR(bool) override {}
        void SetNeckModelScale(float) override {}
        void SetAutoDriftCorrectionEnabled(bool) override {}
        void SetElectronicDisplayStabilizationEnabled(bool) override {}
        bool SupportsNativeDistortionCorrection(std::vector<std::string>&) override { return false; }
        bool SupportsNativeUILayer(std::vector<std::string>&) override { return false; }
        void UpdateState() override {}
        void UpdateScreenData() override {}
        void Recenter() override {}
        void PostRender(const engine::TexturePtr&) override {}
    };
    // The kit is a single shared instance, so it is reset before use, in case an earlier test left
    // a device in it, and again at the end for the tests that follow.
    platform::StereoKit::ResetForTests();
    auto& kit = platform::StereoKit::Instance();
    kit.SetDeviceFactory([](platform::StereoKit& k) { return std::make_unique<Device>(k); });

    StereoWorld world;
    NullRenderer renderer{{200, 100}};
    // Uses the default options and not the Options{false} of the fixture, because here the profile
    // has to follow the kit's device.
    SceneRenderer scene{world.engine, renderer, nullptr};
    world.Step();
    EXPECT_FLOAT_EQ(renderer.viewerProfile().lenses.separation, 0.060f) << "no device yet: the profile stays";

    // Asking the kit for its device is what makes the factory build one; setting the factory was
    // not enough, as the step before shows. The cast holds because that factory returns nothing
    // but this Device.
    auto* device = static_cast<Device*>(kit.Device());
    world.Step();
    EXPECT_FLOAT_EQ(renderer.viewerProfile().lenses.separation, 0.07f);
    // The step that takes over the profile also clears the mark, so one change is picked up once.
    EXPECT_FALSE(device->profileChanged());
    // Half of 0.07 to the left of the head, which stands at x = 0.
    EXPECT_NEAR(renderer.lastFrame()[2].camera.position.x, -0.035f, 1e-6f) << "the UI camera's left eye";

    // Changes the profile of a device already in use, where the first change came with its
    // creation.
    device->Replace(0.05f);
    world.Step();
    EXPECT_FLOAT_EQ(renderer.viewerProfile().lenses.separation, 0.05f);
    platform::StereoKit::ResetForTests();
}
