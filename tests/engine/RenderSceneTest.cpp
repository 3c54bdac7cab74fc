/*
 * Checks what the renderer is handed to draw and in which order, plus the camera's hooks, its
 * screen rays and the material a renderer owns. Each test builds a small scene in the fixture's
 * engine through the factories below and then calls the code under test. The ordering and
 * visibility queries fill a vector owned by the caller, and NamesOf turns that into object names,
 * so one comparison checks both membership and order.
 */
#include "engine/RenderScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"

using namespace engine;
using enginetest::EngineTest;
using Names = std::vector<std::string>;

namespace {

class RenderSceneTest : public EngineTest {
protected:
    Camera& MakeCamera(const char* name, float depth) {
        auto& c = engine.CreateObject(name).AddComponent<Camera>();
        c.depth = depth;
        return c;
    }

    // Passing false for withMesh leaves out the MeshFilter, which gives a renderer with nothing to
    // draw. The material is made anew per call, so two renderers share one only when a test sets
    // that up.
    MeshRenderer& MakeRenderer(const char* name, int layer, bool withMesh = true) {
        SceneObject& o = engine.CreateObject(name);
        o.SetLayer(layer);
        if (withMesh) o.AddComponent<MeshFilter>(std::make_shared<Mesh>());
        return o.AddComponent<MeshRenderer>(std::make_shared<Material>("Unlit/Texture"));
    }

    // Keeps the order of the list and works for any component pointer, so cameras, renderers and
    // canvases go through the same comparison.
    template <typename T>
    static Names NamesOf(const std::vector<T*>& list) {
        Names out;
        for (const T* t : list) out.push_back(t->gameObject().name());
        return out;
    }
};

TEST_F(RenderSceneTest, CamerasComeInDepthOrderWithCreationOrderOnTies) {
    Camera& main = MakeCamera("Main", 0);
    MakeCamera("Overlay", 5);
    // Created third but expected first because of depth -1. Main and Second tie at 0 and keep
    // their creation order.
    Camera& left = MakeCamera("Left", -1);
    MakeCamera("Second", 0);
    std::vector<Camera*> cameras;
    RenderScene::CamerasInDepthOrder(engine, cameras);
    EXPECT_EQ(NamesOf(cameras), (Names{"Left", "Main", "Second", "Overlay"}));

    // A camera drops out either through its own enabled flag or through its inactive object. The
    // vector still holds four entries here, so the query must also replace old contents.
    main.SetEnabled(false);
    left.gameObject().SetActive(false);
    RenderScene::CamerasInDepthOrder(engine, cameras);
    EXPECT_EQ(NamesOf(cameras), (Names{"Second", "Overlay"}));

    // Back on: in its creation place again.
    main.SetEnabled(true);
    RenderScene::CamerasInDepthOrder(engine, cameras);
    EXPECT_EQ(NamesOf(cameras), (Names{"Main", "Second", "Overlay"}));

    EXPECT_EQ(Camera::main(engine), nullptr);
    // Second is tagged before Main, yet Main is expected, so the order of tagging does not decide.
    engine.Find("Second")->SetTag("MainCamera");
    main.gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(engine), &main);
}

TEST_F(RenderSceneTest, RenderersVisibleToACameraFollowItsCullingMask) {
    MakeRenderer("World", Layers::Default);
    MakeRenderer("LeftSky", Layers::LSky);
    MakeRenderer("RightSky", Layers::RSky);
    MakeRenderer("Panel", Layers::UI);
    // This one and the next two sit on the Default layer like World, so a mask alone would let
    // them through. They must be left out for having no mesh, being disabled or being inactive.
    MakeRenderer("NoMesh", Layers::Default, false);
    MakeRenderer("Off", Layers::Default).SetEnabled(false);
    MakeRenderer("Hidden", Layers::Default).gameObject().SetActive(false);

    Camera& camera = MakeCamera("Eye", 0);
    struct Case {
        const char* name;
        std::uint32_t mask;
        Names visible;
    };
    // A mask has a bit per layer: clearing the RSky bit from Everything loses just RightSky, while
    // a mask of 0 matches nothing.
    const Case cases[] = {
        {"everything", Layers::Everything, {"World", "LeftSky", "RightSky", "Panel"}},
        {"left eye", Layers::Everything & ~Layers::MaskOf(Layers::RSky), {"World", "LeftSky", "Panel"}},
        {"panels only", Layers::GetMask({"UI"}), {"Panel"}},
        {"all but the default and both skies",
         Layers::Everything & ~Layers::GetMask({"Default", "LSky", "RSky"}),
         {"Panel"}},
        {"nothing", 0u, {}},
    };
    std::vector<MeshRenderer*> renderers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera.cullingMask = c.mask;
        RenderScene::RenderersVisibleTo(camera, renderers);
        EXPECT_EQ(NamesOf(renderers), c.visible);
    }
}

TEST_F(RenderSceneTest, PostRenderHooksRunInOrderAndEndWithTheirOwner) {
    Camera& camera = MakeCamera("Eye", 0);
    std::vector<std::string> calls;
    auto& fader = engine.CreateObject("Fader").AddComponent<enginetest::Recorder>(log);
    // This hook is bound to the fader's lifetime, while the next one lasts until its token is
    // handed back.
    camera.AddPostRenderHook(fader.lifetime(), [&](Camera& c) { calls.push_back("fade:" + c.gameObject().name()); });
    const EventToken other = camera.AddPostRenderHook([&](Camera&) { calls.push_back("other"); });
    camera.RunPostRenderHooks();
    // Destroying the owner is enough to drop its hook, so the second run adds only "other" and the
    // third adds nothing.
    engine.DestroyImmediate(fader.gameObject());
    camera.RunPostRenderHooks();
    camera.RemovePostRenderHook(other);
    camera.RunPostRenderHooks();
    EXPECT_EQ(calls, (std::vector<std::string>{"fade:Eye", "other", "other"}));
    EXPECT_EQ(camera.postRenderHookCount(), 0u);
}

TEST_F(RenderSceneTest, ScreenPointsBecomeRaysThroughTheView) {
    Camera& camera = MakeCamera("Eye", 0);
    camera.transform().SetPosition({1, 2, 3});
    // A quarter turn about y swings forward from +z to +x and right from +x to -z. That is why the
    // centre ray runs along x and the corner ray has -2 in z.
    camera.transform().SetRotation(Quat::Euler(0, 90, 0));
    camera.fieldOfView = 90.0f;
    camera.SetPixelSize(200, 100);
    const Ray centre = camera.ScreenPointToRay({100, 50});
    EXPECT_EQ(centre.origin, Vector3(1, 2, 3));
    EXPECT_NEAR(centre.direction.x, 1.0f, 1e-6f);
    EXPECT_NEAR(centre.direction.z, 0.0f, 1e-6f);
    // The upper-right corner: one unit up and two (the aspect) right per unit ahead.
    const Ray corner = camera.ScreenPointToRay({200, 100});
    const Vector3 expected = Vec3::Normalized(Vector3(1, 1, -2));
    EXPECT_NEAR(corner.direction.x, expected.x, 1e-5f);
    EXPECT_NEAR(corner.direction.y, expected.y, 1e-5f);
    EXPECT_NEAR(corner.direction.z, expected.z, 1e-5f);
}

TEST_F(RenderSceneTest, MaterialGivesTheRendererItsOwnCopyOnce) {
    MeshRenderer& a = MakeRenderer("A", Layers::Default);
    MeshRenderer& b = MakeRenderer("B", Layers::Default);
    // Both renderers now point at one material, so a change made through a must not show on b.
    b.SetSharedMaterial(a.sharedMaterial());
    MaterialPtr shared = a.sharedMaterial();
    MaterialPtr own = a.material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(a.material(), own);
    own->SetColor(Color{1, 0, 0, 1});
    EXPECT_EQ(b.sharedMaterial()->color(), Color::White());
    // Drawing has to use the private copy once it exists, not the shared material it came from.
    EXPECT_EQ(a.MaterialFor(0), own);
    EXPECT_EQ(a.MaterialFor(1), nullptr);  // a sub-mesh without a material is not drawn
}

TEST_F(RenderSceneTest, CanvasesComeInSortingOrder) {
    auto make = [&](const char* name, int order) -> Canvas& {
        auto& c = engine.CreateObject(name).AddComponent<Canvas>();
        c.sortingOrder = order;
        return c;
    };
    // Tiles and Menu tie at 0 and keep creation order, and a negative order such as -200 sorts
    // ahead of them.
    make("Tiles", 0);
    make("Markup0", -200);
    make("Toast", 10);
    make("Menu", 0);
    std::vector<Canvas*> canvases;
    Canvas::CanvasesInSortingOrder(engine, canvases);
    EXPECT_EQ(NamesOf(canvases), (Names{"Markup0", "Tiles", "Menu", "Toast"}));
}

}  // namespace
