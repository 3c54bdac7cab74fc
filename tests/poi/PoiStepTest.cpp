// The points-of-interest manager's step order and the markup evaluator's
// latch on the catalogue's loaded flag, with the catalogue's flags set directly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/FPRV2.h"
#include "content/VRE.h"
#include "engine/Camera.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/Transform.h"
#include "poi/MarkupEvaluator.h"
#include "poi/SpotEvaluator.h"
#include "poi/VR_HotspotManager.h"
#include "viewer/CameraRig.h"
#include "viewer/VREMaster.h"

namespace poi {
namespace {

// Global because the engine creates the evaluators and the test has no list of its own to pass to
// them. The fixture clears it before each test.
std::vector<std::string> g_steps;

// Has no markers at all. Its one effect is to append its kind's number to g_steps when it is
// updated, which makes the manager's calling order visible.
class StepEvaluator : public SpotEvaluator {
public:
    explicit StepEvaluator(Kind k) : kind_(k) {}
    Kind kind() const override { return kind_; }
    std::size_t markerCount() const override { return 0; }
    engine::SceneObject* markerObject(std::size_t) const override { return nullptr; }
    float markerAlpha(std::size_t) const override { return 0; }
    void CustomUpdate() override { g_steps.push_back(std::to_string(static_cast<int>(kind_))); }

private:
    Kind kind_;
};

// Only the right eye matters here.
class EyeRig : public engine::Component, public viewer::CameraRig {
public:
    // Has to be set before the evaluator runs, as rightEyeAnchor dereferences it without a check.
    engine::Handle<engine::SceneObject> eye;
    engine::Transform* prefabTransform() override { return &transform(); }
    engine::Transform* headPose() override { return &transform(); }
    engine::Quaternion headPoseOrientation() const override { return engine::Quat::Identity(); }
    engine::Quaternion headPoseInitialOrientation() const override { return engine::Quat::Identity(); }
    engine::Transform* leftEyeAnchor() override { return &transform(); }
    engine::Transform* rightEyeAnchor() override { return &eye->transform(); }
    engine::Transform* centerEyeAnchor() override { return &transform(); }
    engine::Camera* UI_Camera() override { return nullptr; }
    void Recenter() override {}
    void ScreenFade(float, viewer::ScreenFadeMode, bool) override {}
    viewer::DeviceOrientation deviceOrientation() const override { return viewer::DeviceOrientation::Unknown; }
};

// MarkupEvaluator keeps static state such as isHidden, which the second test changes. It is reset
// on both sides of each test so that the default is in force at the start.
class PoiTest : public ::testing::Test {
protected:
    PoiTest() {
        MarkupEvaluator::ResetForTests();
        g_steps.clear();
    }
    ~PoiTest() override { MarkupEvaluator::ResetForTests(); }

    engine::ManualClock clock;
    engine::Engine engine{clock};
};

TEST_F(PoiTest, TheManagerStepsEveryEvaluatorThatExistsInItsOrder) {
    using Kind = device::IMarkerEvaluator::Kind;
    // The evaluators are created in a mixed order of kinds, and each is attached to an object of
    // its own before the manager exists.
    for (Kind k : {Kind::Videospots, Kind::Textspots, Kind::Audspots, Kind::Hotspots}) {
        engine.CreateObject("Evaluator").AddComponent<StepEvaluator>(k);
    }
    auto& manager = engine.CreateObject("Manager").AddComponent<VR_HotspotManager>();
    manager.CustomUpdate();  // before its first frame too
    // Steps run by rising kind number. The gap at 3 is a kind for which no evaluator was created:
    // it is passed over and does not stop the ones after it.
    EXPECT_EQ(g_steps, (std::vector<std::string>{"0", "1", "2", "4"}));
}

// Walks one evaluator through hidden, shown, unchanged, lobby and a render without markups. The
// right eye's culling mask serves as the witness of whether it acted.
TEST_F(PoiTest, MarkupsActOnceOnEachChangeOfTheLoadedFlagAndOnlyWhenShown) {
    auto& rig = engine.CreateObject("Rig").AddComponent<EyeRig>();
    rig.eye = &engine.CreateObject("RightEye");
    auto& camera = rig.eye->AddComponent<engine::Camera>();
    auto marked = std::make_shared<content::FPRV2>();
    marked->slug = "marked";
    // One default-made markup is enough: the test depends on whether the render has any, not on
    // what they contain.
    marked->fprTextMarkups = content::MakeArray<content::FPRv2_TextMarkup>(1);
    auto plain = std::make_shared<content::FPRV2>();
    plain->slug = "plain";
    auto vre = std::make_shared<content::VRE>();
    vre->slug = "a";
    auto sg = std::make_shared<content::SceneGroup>();
    sg->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
    *sg->fprs = {marked, plain};
    vre->sgs->push_back(sg);
    auto& vm = engine.CreateObject("Catalogue").AddComponent<viewer::VREMaster>();
    vm.vres = std::make_shared<viewer::VreList>(viewer::VreList{vre});
    auto& markups = engine.CreateObject("Markups").AddComponent<MarkupEvaluator>();
    // The links are set by hand, since this test does not go through BuildPointsOfInterest.
    markups.vreMaster = &vm;
    markups.VR_CameraRig = viewer::Link<viewer::CameraRig>(rig);
    // The two masks differ only in the sky layer: the right eye's own, or the left eye's, which it
    // shows while markups are up.
    const std::uint32_t own = engine::Layers::GetMask({"UI", "RSky"});
    const std::uint32_t shared = engine::Layers::GetMask({"UI", "LSky"});

    vm.hasLoaded = true;
    vm.isLobby = false;
    markups.CustomUpdate();  // hidden by default: nothing but the latch
    EXPECT_FALSE(markups.IsMarkupActive());
    EXPECT_FALSE(markups.shouldEvaluate);

    // The loaded flag has not changed since the previous update, yet the next one must act. An
    // update made while hidden therefore may not use up the pending evaluation.
    MarkupEvaluator::isHidden = false;
    markups.CustomUpdate();
    EXPECT_TRUE(markups.IsMarkupActive());
    EXPECT_EQ(camera.cullingMask, shared);  // both eyes see the left panorama behind the markups
    // Zero is a value the evaluator does not write here, so any later write to the mask shows. It
    // stays in place through the lobby step below.
    camera.cullingMask = 0;
    markups.CustomUpdate();  // no change of the flag: nothing
    EXPECT_EQ(camera.cullingMask, 0u);

    // The lowered flag must be seen by an update of its own; lowering and raising it between two
    // updates would not count as a change.
    vm.hasLoaded = false;
    markups.CustomUpdate();
    vm.hasLoaded = true;
    vm.isLobby = true;
    markups.CustomUpdate();  // the lobby: markers go, the mask and the mark stay
    EXPECT_TRUE(markups.IsMarkupActive());
    EXPECT_EQ(camera.cullingMask, 0u);

    // The flag falls once more, and the group's index moves to the plain render while it is down,
    // so the next rise evaluates that one.
    vm.hasLoaded = false;
    markups.CustomUpdate();
    (*vre->sgs)[0]->fprIdx = 1;
    vm.hasLoaded = true;
    vm.isLobby = false;
    markups.CustomUpdate();  // a render without markups
    EXPECT_FALSE(markups.IsMarkupActive());
    // The mask was still 0 from before, so this value proves that the evaluator wrote the right
    // eye's own sky back.
    EXPECT_EQ(camera.cullingMask, own);
}

}  // namespace
}  // namespace poi
