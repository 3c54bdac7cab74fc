/*
 * Checks what a pointing ray hits and how the hits are sorted: graphics on canvases with a
 * GraphicRaycaster, and colliders through a PhysicsRaycaster on the camera. A frame casts the
 * module's ray, which follows the gaze unless a laser is set, and leaves one merged list in
 * raycastResults(), nearest first. Equal distances are settled by the canvas's sorting order and,
 * inside one canvas, by depth. The filter test runs many small scenes through one fixture, so each
 * run has to undo its changes to the camera and the aim.
 */
#include "engine/GraphicRaycaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/BoxCollider.h"
#include "engine/PhysicsRaycaster.h"

using namespace engine;
using enginetest::UiTest;
using Names = std::vector<std::string>;

namespace {

class GraphicRaycasterTest : public UiTest {};

TEST_F(GraphicRaycasterTest, HitsOfCanvasesAndCollidersComeNearestFirst) {
    MakeImage(MakeCanvas("FarCanvas", {0, 0, 5}), "FarPanel", {0, 0, 0}, {3, 3});
    MakeImage(MakeCanvas("NearCanvas", {0, 0, 2}), "NearButton", {0, 0, 0}, {1, 1});
    SceneObject& box = engine.CreateObject("Box");
    box.transform().SetPosition({0, 0, 3.5f});
    box.AddComponent<BoxCollider>();
    // Centred at z = 3.5 and reaching 0.5 towards the eye, the box is met at 3.0, between the
    // canvases at 2 and 5.
    cameraObject.AddComponent<PhysicsRaycaster>();

    Frame();
    EXPECT_EQ(HitNames(), (Names{"NearButton", "Box", "FarPanel"}));
    const auto& hits = module.raycastResults();
    EXPECT_FLOAT_EQ(hits[0].distance, 2.0f);
    EXPECT_FLOAT_EQ(hits[1].distance, 3.0f);  // the box's near face
    EXPECT_FLOAT_EQ(hits[2].distance, 5.0f);
}

TEST_F(GraphicRaycasterTest, WithinATurnedScaledCanvasTheFrontMostWinsTheTie) {
    // Turned and scaled so that each element's own plane distance would
    // differ in the last bits; elements in the canvas plane share one.
    SceneObject& canvas = MakeCanvas("Canvas", {0.3f, -0.2f, 3.0f}, {2000, 1000});
    canvas.transform().SetRotation(Quat::Euler(13, 37, 5));
    // At this scale 1000 canvas units are one world unit: the canvas measures 2 by 1, and the
    // later offset of -20 raises the label by 0.02.
    canvas.transform().SetLocalScale(Vector3(0.001f));
    SceneObject& background = MakeImage(canvas, "Background", {0, 0, 0}, {2000, 1000});
    SceneObject& button = MakeImage(background, "Button", {300, 150, 0}, {400, 200});
    SceneObject& label = MakeImage(button, "Label", {10, 5, 0}, {300, 100});
    Aim(label.transform().position());

    Frame();
    EXPECT_EQ(HitNames(), (Names{"Label", "Button", "Background"}));
    const auto& hits = module.raycastResults();
    ASSERT_EQ(hits.size(), 3u);
    // Exact equality is required here, not EXPECT_FLOAT_EQ: a difference in the last bit would let
    // distance decide the order before depth is looked at.
    EXPECT_EQ(hits[0].distance, hits[2].distance);
    EXPECT_EQ(hits[1].distance, hits[2].distance);
    EXPECT_GT(hits[0].depth, hits[1].depth);

    // Raised towards the viewer, an element is nearer in its own right.
    label.transform().SetLocalPosition({10, 5, -20});
    Aim(label.transform().position());
    Frame();
    EXPECT_EQ(HitNames(), (Names{"Label", "Button", "Background"}));
    EXPECT_LT(module.raycastResults()[0].distance, module.raycastResults()[1].distance - 0.015f);
}

TEST_F(GraphicRaycasterTest, AtEqualDistanceTheHigherSortingOrderComesFirst) {
    // Created with the orders 0, 5, 2, so neither creation order nor its reverse could give the
    // expected 5, 2, 0 by chance.
    MakeImage(MakeCanvas("Low", {0, 0, 3}, {4, 4}, 0), "LowImage");
    MakeImage(MakeCanvas("High", {0, 0, 3}, {4, 4}, 5), "HighImage");
    MakeImage(MakeCanvas("Mid", {0, 0, 3}, {4, 4}, 2), "MidImage");
    Frame();
    EXPECT_EQ(HitNames(), (Names{"HighImage", "MidImage", "LowImage"}));
}

// References into the tree of one run; they dangle once Run() destroys the canvas, so a change
// must not keep them.
struct Scene {
    SceneObject& canvas;
    SceneObject& panel;
    SceneObject& target;
};

struct FilterCase {
    const char* name;
    std::function<void(UiTest&, Scene&)> change;
    Names hits;
};

class GraphicRaycasterFilterTest : public UiTest {
public:
    void Run(const FilterCase& c) {
        SCOPED_TRACE(c.name);
        SceneObject& canvas = MakeCanvas("Canvas", {0, 0, 3});
        SceneObject& panel = MakeImage(canvas, "Panel", {0, 0, 0}, {3, 3});
        SceneObject& target = MakeImage(panel, "Target", {0, 0, 0}, {1, 1});
        Scene s{canvas, panel, target};
        c.change(*this, s);
        Frame();
        EXPECT_EQ(HitNames(), c.hits);
        // The cases share one fixture, so camera and aim are put back here. Otherwise the far clip
        // of 2 from one case would hide the canvas at z = 3 in the following ones. A new case that
        // alters other shared state needs a reset here too.
        engine.DestroyImmediate(canvas);
        camera.farClipPlane = 1000.0f;
        cameraObject.SetTag("MainCamera");
        Aim({0, 0, 1});
    }
};

TEST_F(GraphicRaycasterFilterTest, OnlyLiveTargetsUnderBlockingGroupsAreHit) {
    const Names both{"Target", "Panel"};
    const Names panelOnly{"Panel"};
    // The target reaches 0.5 from the centre and the panel 1.5, so an aim at x = 0.6 leaves the
    // target but stays on the panel. A far clip of 2 ends before the canvas at z = 3.
    const FilterCase cases[] = {
        {"as built", [](UiTest&, Scene&) {}, both},
        {"a hidden panel blocks no rays",
         [](UiTest&, Scene& s) { s.panel.AddComponent<CanvasGroup>().blocksRaycasts = false; },
         {}},
        {"group alpha does not gate rays", [](UiTest&, Scene& s) { s.panel.AddComponent<CanvasGroup>().SetAlpha(0); },
         both},
        {"a group above the canvas governs it",
         [](UiTest& t, Scene& s) {
             // The holder survives Run()'s cleanup, but later canvases are not made beneath it, so
             // its group does not affect them.
             SceneObject& holder = t.engine.CreateObject("Holder");
             holder.AddComponent<CanvasGroup>().blocksRaycasts = false;
             s.canvas.SetParent(&holder);
         },
         {}},
        {"a child group that ignores its parents takes rays again",
         [](UiTest&, Scene& s) {
             // The panel's own graphic stays blocked; only the target takes rays, because its
             // group stops the climb to the panel's.
             s.panel.AddComponent<CanvasGroup>().blocksRaycasts = false;
             s.target.AddComponent<CanvasGroup>().ignoreParentGroups = true;
         },
         {"Target"}},
        {"a switched-off group blocks nothing",
         [](UiTest&, Scene& s) {
             auto& g = s.panel.AddComponent<CanvasGroup>();
             g.blocksRaycasts = false;
             g.SetEnabled(false);
         },
         both},
        {"not a ray target", [](UiTest&, Scene& s) { s.target.GetComponent<Image>()->raycastTarget = false; },
         panelOnly},
        {"inactive object", [](UiTest&, Scene& s) { s.target.SetActive(false); }, panelOnly},
        {"inactive parent", [](UiTest&, Scene& s) { s.panel.SetActive(false); }, {}},
        {"graphic switched off", [](UiTest&, Scene& s) { s.target.GetComponent<Image>()->SetEnabled(false); },
         panelOnly},
        {"ray caster switched off",
         [](UiTest&, Scene& s) { s.canvas.GetComponent<GraphicRaycaster>()->SetEnabled(false); },
         {}},
        {"canvas switched off", [](UiTest&, Scene& s) { s.canvas.GetComponent<Canvas>()->SetEnabled(false); }, {}},
        {"facing the viewer", [](UiTest&, Scene& s) { s.target.transform().SetLocalEulerAngles({0, 180, 0}); },
         panelOnly},
        {"facing the viewer, reversed allowed",
         [](UiTest&, Scene& s) {
             s.target.transform().SetLocalEulerAngles({0, 180, 0});
             s.canvas.GetComponent<GraphicRaycaster>()->ignoreReversedGraphics = false;
         },
         both},
        {"beyond the far clip", [](UiTest& t, Scene&) { t.camera.farClipPlane = 2.0f; }, {}},
        {"behind the camera", [](UiTest& t, Scene&) { t.Aim({0, 0, -1}); }, {}},
        {"past the edge", [](UiTest& t, Scene&) { t.Aim({0.6f, 0, 3}); }, panelOnly},
        {"no area", [](UiTest&, Scene& s) { s.target.GetComponent<RectTransform>()->sizeDelta = {1, 0}; },
         panelOnly},
        {"a nested canvas without a ray caster",
         [](UiTest&, Scene& s) { s.target.AddComponent<Canvas>(); },
         panelOnly},
        {"a nested canvas with its own ray caster",
         [](UiTest&, Scene& s) {
             // The nested canvas takes the target away from the outer ray caster, as the case
             // before shows; a ray caster of its own brings it back.
             s.target.AddComponent<Canvas>();
             s.target.AddComponent<GraphicRaycaster>();
         },
         both},
        {"no camera to cast from",
         [](UiTest& t, Scene& s) {
             // Both changes are needed: without a worldCamera the canvas falls back to the main
             // camera, which is found by its tag.
             s.canvas.GetComponent<Canvas>()->worldCamera.reset();
             t.cameraObject.SetTag("Untagged");
         },
         {}},
    };
    for (const FilterCase& c : cases) Run(c);
}

TEST_F(GraphicRaycasterTest, CollidersAreHitOnLayersBothMasksHold) {
    SceneObject& box = engine.CreateObject("Box");
    box.transform().SetPosition({0, 0, 4});
    box.SetLayer(Layers::UI);
    box.AddComponent<BoxCollider>();
    auto& physics = cameraObject.AddComponent<PhysicsRaycaster>();

    Frame();
    EXPECT_EQ(HitNames(), (Names{"Box"}));
    // A collider needs its layer in the camera's cullingMask and in the ray caster's eventMask. UI
    // is first removed from the one and then, with that restored, from the other.
    camera.cullingMask = Layers::Everything & ~Layers::MaskOf(Layers::UI);
    Frame();
    EXPECT_EQ(HitNames(), Names{});
    camera.cullingMask = Layers::Everything;
    physics.eventMask = Layers::MaskOf(Layers::Default);
    Frame();
    EXPECT_EQ(HitNames(), Names{});
}

TEST_F(GraphicRaycasterTest, ALaserReplacesTheGazeUntilCleared) {
    SceneObject& canvas = MakeCanvas("Canvas", {0, 0, 3}, {10, 4});
    MakeImage(canvas, "Ahead", {0, 0, 0});
    MakeImage(canvas, "Aside", {3, 0, 0});
    // From x = 1 the ray moves 2 sideways for 3 ahead, so it meets the canvas plane z = 3 at x = 1
    // + 2 = 3, where Aside lies.
    module.SetLaser(Ray({1, 0, 0}, {2, 0, 3}));
    Frame();
    EXPECT_EQ(HitNames(), (Names{"Aside"}));
    module.ClearLaser();
    Frame();
    EXPECT_EQ(HitNames(), (Names{"Ahead"}));
}

TEST_F(GraphicRaycasterTest, APointerWithoutARayIsCastFromEachCanvassEventCamera) {
    // The main camera looks ahead; the side canvas's own camera looks right.
    SceneObject& sideCameraObject = engine.CreateObject("Side Camera");
    sideCameraObject.transform().SetRotation(Quat::Euler(0, 90, 0));
    auto& sideCamera = sideCameraObject.AddComponent<Camera>();
    MakeImage(MakeCanvas("Ahead", {0, 0, 3}), "AheadImage");
    SceneObject& side = MakeCanvas("Side", {3, 0, 0});
    side.transform().SetRotation(Quat::Euler(0, 90, 0));
    side.GetComponent<Canvas>()->worldCamera = sideCamera;
    MakeImage(side, "SideImage");
    SceneObject& lost = MakeCanvas("Lost", {0, 0, -3});
    lost.GetComponent<Canvas>()->worldCamera.reset();  // falls back to the main camera
    MakeImage(lost, "LostImage");

    // Filled by hand and passed straight to RaycastAll without a ray, so each canvas derives one
    // from the screen position through its own camera; (960, 540) is the centre of a 1920 by 1080
    // view.
    PointerEventData pointer;
    pointer.position = {960, 540};
    std::vector<RaycastResult> hits;
    eventSystem.RaycastAll(pointer, hits);
    Names names;
    for (const auto& h : hits) names.push_back(h.gameObject->name());
    // Lost lies at z = -3, behind the main camera it falls back to, so it is absent.
    EXPECT_EQ(names, (Names{"AheadImage", "SideImage"}));

    pointer.position = {1920, 540};  // the right edge: 60 degrees wide at 16:9 misses both
    // hits still holds the two earlier results, so an empty list also shows that RaycastAll
    // replaces the contents.
    eventSystem.RaycastAll(pointer, hits);
    EXPECT_TRUE(hits.empty());
}

TEST_F(GraphicRaycasterTest, ComponentsSeeThisFramesHitsInTheirUpdate) {
    SceneObject& image = MakeImage(MakeCanvas("Canvas", {0, 0, 3}), "Image");
    std::vector<std::size_t> seen;
    auto& reader = engine.CreateObject("Reader").AddComponent<enginetest::Recorder>(log);
    reader.onUpdate = [&] { seen.push_back(module.raycastResults().size()); };
    Frame();
    image.SetActive(false);
    Frame();
    // The cast comes before the components' Update. Were it after, the reader would see the
    // previous frame's hits and record 0, then 1.
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 0}));
}

}  // namespace
