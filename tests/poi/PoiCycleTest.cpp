// The evaluation cycle over a scene: one placement per rise of the loaded
// flag, the recentre rule per kind, the hide flags, the lobby and the
// navigation hotspot's selection.
#include <gtest/gtest.h>

#include "engine/Text.h"
#include "poi/AnnotationSpots.h"
#include "poi/VR_HotspotEvaluator.h"
#include "standalone/StandaloneViewMaster.h"
#include "PoiSceneFixture.h"

namespace poitest {
namespace {

// Gives the hall two navigation entries, one upright and one on the ground, and a single text
// spot. The tests' marker counts of 2 and 1 follow from this.
class CycleTest : public PoiScene {
protected:
    CycleTest() {
        hall->fprAdjData = content::MakeArray<content::FPRv2_AdjData>();
        content::FPRv2_AdjData toGarden;
        toGarden.id = "garden";
        toGarden.overrX = 100;
        toGarden.overrY = 50;
        toGarden.overrZ = -300;
        toGarden.label = "To the garden";
        toGarden.theme = "DARK";
        hall->fprAdjData->push_back(toGarden);
        // A copy, so both entries lead to the garden and differ only in the ground flag and the
        // height.
        content::FPRv2_AdjData ground = toGarden;
        ground.isGround = true;
        ground.overrY = -100;
        hall->fprAdjData->push_back(ground);
        hall->fprTextspots = content::MakeArray<content::FPRv2_TextHotspot>();
        content::FPRv2_TextHotspot note;
        note.id = "t1";
        note.assetId = "history";
        note.x = 300;
        hall->fprTextspots->push_back(note);
    }
    poi::VR_HotspotEvaluator& nav() { return Evaluator<poi::VR_HotspotEvaluator>(); }
    poi::VR_TextspotEvaluator& text() { return Evaluator<poi::VR_TextspotEvaluator>(); }
};

TEST_F(CycleTest, EachRisePlacesOnceAndRecentresOncePerKindPresent) {
    Rise();
    auto placed = Active(nav());
    ASSERT_EQ(placed.size(), 2u);
    // The stored (100, 50, -300) becomes (3, 1.9, 1). The axes trade places, x being 300 / 100 and
    // z being 100 / 100, while y lies 1.4 above 50 / 100.
    const engine::Vector3 p = placed[0]->transform().position();
    EXPECT_NEAR(p.x, 3.0f, 1e-4f);
    EXPECT_NEAR(p.y, 1.9f, 1e-4f);
    EXPECT_NEAR(p.z, 1.0f, 1e-4f);
    EXPECT_EQ(Active(text()).size(), 1u);
    EXPECT_EQ(rig->recenters, 2) << "navigation and text spots, once each";
    auto* indicator = placed[0]->GetComponent<poi::VR_HotspotIndicator>();
    EXPECT_EQ(indicator->myId, "garden");
    EXPECT_EQ(indicator->txtLabel->color, indicator->themes[1].colText) << "DARK selects the dark look";

    manager->CustomUpdate();
    manager->CustomUpdate();
    EXPECT_EQ(rig->recenters, 2) << "no rise, no placement";

    // The manager must take a step while the flag is down, or it would see no new rise when the
    // flag goes up again. The second rise adds one recentre for each of the two kinds, 2 + 2 = 4.
    catalogue->hasLoaded = false;
    manager->CustomUpdate();
    EXPECT_EQ(Active(nav()).size(), 2u) << "a fall leaves the markers where they are";
    catalogue->hasLoaded = true;
    manager->CustomUpdate();
    EXPECT_EQ(rig->recenters, 4);
}

TEST_F(CycleTest, AHideTearsDownAndTheFirstPlacementAfterItDoesNotRecentre) {
    Rise();
    const int before = rig->recenters;
    poi::VR_HotspotManager::IsSoftHidden = true;  // as the room writes it
    EXPECT_TRUE(poi::VR_HotspotManager::IsSoftHidden);
    manager->CustomUpdate();
    EXPECT_TRUE(Active(nav()).empty());
    EXPECT_TRUE(Active(text()).empty());
    // The fixture adds no spot of this kind, yet its flag is set too: one write hides the kinds
    // together.
    EXPECT_TRUE(poi::SpotEvaluator::FlagsOf(poi::SpotEvaluator::Kind::Audspots).isSoftHidden);
    poi::VR_HotspotManager::SetIsSoftHidden(false);
    // The loaded flag has stayed up since the first rise, so it is the end of the hiding that
    // brings the markers back here.
    manager->CustomUpdate();
    EXPECT_EQ(Active(nav()).size(), 2u) << "placed again at the step after";
    EXPECT_EQ(rig->recenters, before) << "without a recentre";
    Rise();
    EXPECT_EQ(rig->recenters, before + 2) << "the placement after that recentres again";
}

// The counter runs on through both halves: the text spot alone gives 1, then hotspots and text
// spot together add 2, which makes 3.
TEST_F(CycleTest, ASceneGroupArrivalRecentresForSpotsButNotForHotspots) {
    catalogue->curViewType = viewer::ViewType::SCENE_GROUP;
    Rise();
    EXPECT_EQ(rig->recenters, 1) << "the text spot only";
    catalogue->curViewType = viewer::ViewType::HOTSPOT;
    Rise();
    EXPECT_EQ(rig->recenters, 3);
}

TEST_F(CycleTest, TheLobbyTearsEveryMarkerDown) {
    Rise();
    Rise(true);
    EXPECT_TRUE(Active(nav()).empty());
    EXPECT_TRUE(Active(text()).empty());
    // The marker object outlives the teardown and can be used again, so its id has to be emptied
    // or it would still name the old target.
    EXPECT_TRUE(nav().markerObject(0)->GetComponent<poi::VR_HotspotIndicator>()->myId.empty());
}

TEST_F(CycleTest, GroundHotspotsLieFlatWithAnUprightLabelAndReusedMarkersForgetIt) {
    Rise();
    auto* ground = nav().markerObject(1);
    auto* label = ground->GetComponent<poi::VR_HotspotIndicator>()->txtLabel.get();
    // Forward pointing straight down means the marker is tipped by 90 degrees about x. The label's
    // local -90 cancels that, which keeps the text upright.
    EXPECT_NEAR((ground->transform().rotation() * engine::Vec3::Forward).y, -1.0f, 1e-3f);
    EXPECT_NEAR(engine::Quat::Angle(label->transform().localRotation(), engine::Quat::Euler(-90, 0, 0)), 0, 1e-2f);
    (*hall->fprAdjData)[1].isGround = false;
    // The second placement reuses the same marker, so the label pointer taken above still applies.
    // The label's turn must be undone explicitly, or an upright hotspot would inherit it.
    Rise();
    EXPECT_NEAR(engine::Quat::Angle(label->transform().localRotation(), engine::Quat::Identity()), 0, 1e-2f);
}

TEST_F(CycleTest, SelectingAHotspotLoadsItsGroupUnlessALoadIsPending) {
    Rise();
    // The pending load is tried with a valid id, so only the flag can be what stops the selection.
    catalogue->isLoading = true;
    nav().LoadHotspotFPR("garden");
    EXPECT_EQ(vre->sgIdx, 0) << "a pending load: the selection changes nothing";
    catalogue->isLoading = false;
    // An unknown id must not raise the loading flag either, since that would block the valid
    // selection that follows.
    nav().LoadHotspotFPR("nowhere");
    EXPECT_EQ(vre->sgIdx, 0);
    EXPECT_FALSE(catalogue->isLoading);
    nav().LoadHotspotFPR("garden");
    EXPECT_EQ(vre->sgIdx, 1);
    EXPECT_TRUE(catalogue->isLoading);
    EXPECT_EQ(catalogue->curViewType, viewer::ViewType::HOTSPOT);
}

// Opening needs both the asset and the spot. The first call has only the spot, the second only the
// asset, and the third has both.
TEST_F(CycleTest, ASpotWhoseAssetIsMissingOpensNothing) {
    Rise();
    EXPECT_FALSE(text().LoadTextspot("history", "t1")) << "no such asset";
    vre->textAssets = content::MakeArray<content::TextAsset>();
    content::TextAsset asset;
    asset.slug = "history";
    asset.title = "History";
    // The doubled backslash puts a backslash and the letter n into the body, not a line break.
    asset.body = "Built in 1900\\nRebuilt in 1950";
    vre->textAssets->push_back(asset);
    EXPECT_FALSE(text().LoadTextspot("history", "t9")) << "no such spot";
    EXPECT_TRUE(text().LoadTextspot("history", "t1"));
}

}  // namespace
}  // namespace poitest

namespace poitest {
namespace {

// Lets a test set the inherited state directly, without taking the viewer through its download
// steps.
class ViewingState : public standalone::StandaloneViewMaster {
public:
    void Set(StdlViewState s) { viewState_ = s; }
};

TEST_F(CycleTest, TheStandaloneViewerShowsNoMarkerBeforeItsViewingState) {
    auto& stdl = engine.CreateObject("Standalone").AddComponent<ViewingState>();
    // Only the navigation evaluator is given the master, which is why the text spot below appears
    // at the first rise.
    nav().stdlViewMaster = &stdl;
    stdl.Set(standalone::StandaloneViewMaster::StdlViewState::VRE_DOWNLOADED);
    Rise();
    manager->CustomUpdate();
    EXPECT_TRUE(Active(nav()).empty()) << "the render loaded, the viewer is not viewing yet";
    EXPECT_EQ(Active(text()).size(), 1u) << "a kind without the viewer's master is not held back";
    stdl.Set(standalone::StandaloneViewMaster::StdlViewState::VRE_VIEWING);
    // The loaded flag does not rise again here. The change of state alone must release the
    // placement that was held back.
    manager->CustomUpdate();
    EXPECT_EQ(Active(nav()).size(), 2u) << "placed in the first frame of viewing";
}

}  // namespace
}  // namespace poitest
