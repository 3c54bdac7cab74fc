/*
 * Checks what happens between asking the catalogue for a render and seeing it: the fades, the face
 * requests, the eye materials, the rig's yaw and the usage records. A request takes effect at once
 * on slugs and records, a later frame starts the load, and the faces are asked for once the fade
 * has run. The tests play the decoder themselves, so a load stays open until they answer. A second
 * request made before a frame has run is ignored, which is why a Frame() stands between requests.
 * The fixture's catalogue, rig, tracker, room and decoder are shared state, so recorded entries
 * add up unless a test clears them.
 */
#include <gtest/gtest.h>

#include "engine/Material.h"
#include "engine/Texture.h"
#include "standalone/StandaloneViewUtils.h"
#include "viewer/VREMaster.h"
#include "viewer/ViewerFixture.h"

namespace viewertest {
namespace {

using viewer::ScreenFadeMode;
using viewer::ViewType;

// Keeps the pairs in call order, experience slug first and render slug second. It is an engine
// component as well as a recorder so that it can sit on an object and be handed to the catalogue
// through a Link.
class RecordingViewFacts : public engine::Component, public viewer::ViewFactRecorder {
public:
    std::vector<std::pair<std::string, std::string>> views;
    void LogAnalyticVREView(const std::string& vreSlug, const std::string& fprSlug) override {
        views.emplace_back(vreSlug, fprSlug);
    }
};

// The accessors look the catalogue up on each call and dereference the result, so a test must have
// called MakeCatalogue before it uses left(), right() or catalogue().
class PresentationTest : public ViewerTest {
protected:
    // Runs the pending load through its fade wait and the decoder's answers.
    void CompleteLoad() {
        // 0.3 s outlasts the 0.2 s fade-out, so the face requests exist by the time they are
        // answered. Answering earlier would find nothing to answer.
        RunFor(0.3);
        AnswerFaces();
        Frames(3);
    }
    engine::MeshRenderer& left() { return *catalogue().LSkyMesh.get(); }
    engine::MeshRenderer& right() { return *catalogue().RSkyMesh.get(); }
    viewer::VREMaster& catalogue() { return *engine.FindObjectOfType<viewer::VREMaster>(); }
};

TEST_F(PresentationTest, ARequestIsRecordedAtOnceAndLoadedOnLaterFrames) {
    // Two groups of two renders. The slugs number both from zero, so the first render of the first
    // group is "a-g0-r0".
    auto vre = GridExperience("a", 2, 2);
    viewer::VREMaster& vm = MakeCatalogue(List({vre}));
    auto& facts = engine.CreateObject("Facts").AddComponent<RecordingViewFacts>();
    vm.zirkoAnalytics = viewer::Link<viewer::ViewFactRecorder>(facts);
    rooms->PutInRoom("room");

    vm.LoadFPRCubemap(true, ViewType::DEFAULT);
    vm.LoadFPRCubemap(true, ViewType::DEFAULT);  // ignored while the first is pending
    // Nothing has advanced a frame yet, so the checks from here to the room write cover what the
    // request does by itself. The single fade, event, view and room write also show that the
    // second call left no trace.
    EXPECT_TRUE(vm.isLoading);
    EXPECT_FALSE(vm.HasLoaded());
    EXPECT_FALSE(vm.IsLobby());
    EXPECT_TRUE(vre->hasViewed);
    EXPECT_EQ(vm.CurFPRSlug(), "a-g0-r0");
    EXPECT_EQ(vm.CurVREName(), "Experience a");
    ASSERT_EQ(rig().fades.size(), 1u);
    EXPECT_EQ(rig().fades[0].mode, ScreenFadeMode::FadeOut);
    EXPECT_FLOAT_EQ(rig().fades[0].seconds, 0.2f);
    ASSERT_EQ(tracker->Named("a").size(), 1u);
    EXPECT_EQ(tracker->Named("a")[0].properties, (platform::OrderedJson{{"category", "View"}, {"label", "a-g0-r0"}, {"value", 0}}));
    EXPECT_EQ(facts.views, (std::vector<std::pair<std::string, std::string>>{{"a", "a-g0-r0"}}));
    ASSERT_EQ(rooms->playerWrites.size(), 1u);

    Frame();  // the load starts and the flag drops
    EXPECT_FALSE(vm.isLoading);
    // A dropped isLoading means only that the load has started and new requests are accepted.
    // HasLoaded() stays false until the faces have been answered and taken.
    EXPECT_FALSE(vm.HasLoaded());
    EXPECT_TRUE(decoder.Requests().empty());  // the faces are asked for after the fade
    RunFor(0.3);
    // Twelve requests are six faces for each of the two eyes.
    EXPECT_EQ(decoder.Requests().size(), 12u);
    EXPECT_GE(decoder.DeleteAllCount(), 1);
    AnswerFaces();
    Frames(3);
    EXPECT_TRUE(vm.HasLoaded());
    EXPECT_FALSE(vm.LoadFailed());
    EXPECT_EQ(rig().FadeCount(ScreenFadeMode::FadeIn), 1u);
}

TEST_F(PresentationTest, FacesGoOnTheEyeMeshesBySlotWithTheRotation) {
    auto vre = GridExperience("a", 1, 1);
    viewer::VREMaster& vm = MakeCatalogue(List({vre}));
    vm.LoadFPRCubemap(false, ViewType::DEFAULT);
    Frame();
    CompleteLoad();
    ASSERT_TRUE(vm.HasLoaded());
    ASSERT_EQ(left().sharedMaterials.size(), 6u);
    ASSERT_EQ(right().sharedMaterials.size(), 6u);
    // A material's name is the slot's letter followed by the slug of the experience, here "a".
    const char* names[6] = {"F_a", "L_a", "B_a", "R_a", "U_a", "D_a"};
    // Maps a mesh slot to its index in the texture arrays, as the two orders differ: slot 0
    // ("F_a") shows texture 4 and slot 3 ("R_a") shows texture 0. Both eyes use the same mapping.
    const int faces[6] = {4, 1, 5, 0, 2, 3};
    for (int slot = 0; slot < 6; ++slot) {
        const auto& l = left().sharedMaterials[static_cast<std::size_t>(slot)];
        const auto& r = right().sharedMaterials[static_cast<std::size_t>(slot)];
        EXPECT_EQ(l->name, names[slot]);
        EXPECT_EQ(l->shaderName(), "Skybox/UndistortSkyMesh");
        EXPECT_EQ(l->GetFloat("_Rotation"), 180.0f);
        EXPECT_EQ(l->mainTexture(), content::TexUtils::texsL[static_cast<std::size_t>(faces[slot])]);
        EXPECT_EQ(r->mainTexture(), content::TexUtils::texsR[static_cast<std::size_t>(faces[slot])]);
        // Without this check the texture comparisons above would also hold if both sides were
        // null.
        EXPECT_NE(l->mainTexture(), nullptr);
    }
    EXPECT_FALSE(content::TexUtils::hasLoaded);  // taken once
}

// Pairs a way of reaching a render with the category its usage event must carry.
struct CategoryCase {
    ViewType type;
    const char* category;  // empty: no event
};

TEST_F(PresentationTest, TheUsageEventFollowsTheViewTypeAndSceneGroupStepsSendNone) {
    auto vre = GridExperience("a", 1, 1);
    viewer::VREMaster& vm = MakeCatalogue(List({vre}));
    auto& facts = engine.CreateObject("Facts").AddComponent<RecordingViewFacts>();
    vm.zirkoAnalytics = viewer::Link<viewer::ViewFactRecorder>(facts);
    rooms->PutInRoom("room");
    const CategoryCase cases[] = {{ViewType::DEFAULT, "View"},
                                  {ViewType::HOTSPOT, "View Hotspot"},
                                  {ViewType::COLLAB_HOTSPOT, "Collab View Hotspot"},
                                  {ViewType::COLLAB_FLOORPLAN_HOTSPOT, "Collab View Floorplan Hotspot"},
                                  {ViewType::FLOORPLAN_HOTSPOT, "Floorplan View Hotspot"},
                                  {ViewType::SCENE_GROUP, ""}};
    for (const CategoryCase& c : cases) {
        // The three recorders outlive a pass of the loop, so they are emptied to let the counts
        // below speak of this request alone.
        tracker->messages.clear();
        facts.views.clear();
        rooms->playerWrites.clear();
        vm.LoadFPRCubemap(false, c.type);
        const auto events = tracker->Named("a");
        if (c.category[0] == '\0') {
            EXPECT_TRUE(events.empty());
        } else {
            ASSERT_EQ(events.size(), 1u) << c.category;
            EXPECT_EQ(events[0].properties["category"], c.category);
        }
        // The view is still recorded and published.
        EXPECT_EQ(facts.views.size(), 1u);
        EXPECT_EQ(rooms->playerWrites.size(), 1u);
        // Lets the pending load start. Otherwise the request of the next case would be ignored and
        // its counts would be zero.
        Frame();
    }
}

TEST_F(PresentationTest, PreviousSlugsKeepTheRequestBefore) {
    auto vre = GridExperience("a", 1, 3);
    viewer::VREMaster& vm = MakeCatalogue(List({vre}));
    vm.LoadFPRCubemap(false, ViewType::DEFAULT);
    Frame();
    // The previous slugs are already moved on when this call returns; neither a frame nor a
    // decoded face is needed for it.
    vm.LoadNextCubemap(false);
    EXPECT_EQ(vm.prevVRESlug, "a");
    EXPECT_EQ(vm.prevFPRSlug, "a-g0-r0");
    EXPECT_EQ(vm.CurFPRSlug(), "a-g0-r1");
}

TEST_F(PresentationTest, TurningToLandscapeRightSwapsTheEyesOnceAndNewFacesGoSwapped) {
    auto vre = GridExperience("a", 1, 2);
    viewer::VREMaster& vm = MakeCatalogue(List({vre}));
    vm.LoadFPRCubemap(false, ViewType::DEFAULT);
    Frame();
    CompleteLoad();
    // Holds on to the material itself, because the swap changes what the right mesh's slot
    // contains.
    const auto rightFront = right().sharedMaterials[0];
    rig().orientation = viewer::DeviceOrientation::LandscapeRight;
    Frame();
    EXPECT_TRUE(vm.isUpsideDown);
    EXPECT_EQ(left().sharedMaterials[0], rightFront);
    // The swap must follow the change of orientation and not the orientation held. If it ran on
    // each frame, the eyes would trade places again here, and an odd number of swaps would undo
    // the first.
    Frames(3);  // staying there swaps nothing more
    EXPECT_EQ(left().sharedMaterials[0], rightFront);
    rig().orientation = viewer::DeviceOrientation::FaceUp;  // other orientations change nothing
    Frame();
    EXPECT_EQ(left().sharedMaterials[0], rightFront);

    vm.LoadNextCubemap(false);
    Frame();
    CompleteLoad();
    // The device last reported FaceUp, which left the upside-down state standing, so the new
    // left-eye faces go on the right mesh and the right-eye faces on the left one.
    EXPECT_EQ(right().sharedMaterials[0]->mainTexture(), content::TexUtils::texsL[4]);
    EXPECT_EQ(left().sharedMaterials[0]->mainTexture(), content::TexUtils::texsR[4]);
    rig().orientation = viewer::DeviceOrientation::LandscapeLeft;
    Frame();
    EXPECT_FALSE(vm.isUpsideDown);
    EXPECT_EQ(left().sharedMaterials[0]->mainTexture(), content::TexUtils::texsL[4]);
}

// One row of the yaw table. Angles are in degrees, and wantYaw may be negative or above a full
// turn because the test compares it modulo 360.
struct ReOrientCase {
    const char* name;
    ViewType type;
    bool sameExperience;
    bool prevHotspot;  // a floorplan hotspot targets the previous render
    float headYaw;
    float presenterYaw;
    float wantYaw;
    int wantRecenters;
};

class ReOrientTable : public PresentationTest, public ::testing::WithParamInterface<ReOrientCase> {};

// Calls ReOrient() directly on a state set by hand, without loading anything. The yaw therefore
// comes from the slugs, the view type, the floorplan offsets and the head or presenter yaw alone.
TEST_P(ReOrientTable, TheRigTurnsByHowTheRenderWasReached) {
    const ReOrientCase& c = GetParam();
    // The second render's own offset of 40 is the yaw expected whenever the hotspot sum does not
    // apply.
    auto vre = Experience("a", {Group("g", {CubeRender("p"), CubeRender("c", 40)})});
    // The first entry targets the previous render only if the case wants a previous offset. The
    // other two both target the current render, so a result built on 99 instead of 25 would mean
    // the first match was taken.
    vre->floorplans_hs = content::MakeArray<content::Floorplan_HS>(3);
    (*vre->floorplans_hs)[0].dataTarget = std::string(c.prevHotspot ? "p" : "none");
    (*vre->floorplans_hs)[0].yRotOffset = 10;
    (*vre->floorplans_hs)[1].dataTarget = std::string("c");
    (*vre->floorplans_hs)[1].yRotOffset = 99;  // the last match counts
    (*vre->floorplans_hs)[2].dataTarget = std::string("c");
    (*vre->floorplans_hs)[2].yRotOffset = 25;
    viewer::VREMaster& vm = MakeCatalogue(List({vre}));
    rig().SetHeadYaw(c.headYaw);
    standalone::StandaloneViewUtils::collabNavHostY = c.presenterYaw;
    (*vre->sgs)[0]->fprIdx = 1;
    vm.prevVRESlug = c.sameExperience ? "a" : "other";
    vm.curVRESlug = "a";
    vm.prevFPRSlug = "p";
    vm.curFPRSlug = "c";
    vm.curViewType = c.type;
    vm.ReOrient();
    // Adding 360 before the remainder brings negative yaws into the range from 0 to 360. An
    // expected 10 - 90 - 25 = -105 is compared as 255, whichever of the two forms the rig reports.
    EXPECT_NEAR(std::fmod(rig().RigYaw() + 360.0f, 360.0f), std::fmod(c.wantYaw + 360.0f, 360.0f), 1e-3f);
    EXPECT_EQ(rig().recenters, c.wantRecenters);
    // No load ran in this test, so the one fade-in comes from ReOrient() itself.
    EXPECT_EQ(rig().FadeCount(ScreenFadeMode::FadeIn), 1u);
}

// With a head yaw of 90 the sum is 10 + 90 - 25 = 75. A base above 180 is taken as negative first:
// 270 becomes -90, and the presenter's 200 becomes -160, giving 10 - 160 - 25 = -175. The
// collaborative case has a head yaw of 90 too, which must not enter the sum. The sum needs a
// hotspot type, the same experience and an offset for the previous render; the remaining rows miss
// one of these and expect 40. A scene group step is the one row without a recenter.
INSTANTIATE_TEST_SUITE_P(
    Table, ReOrientTable,
    ::testing::Values(
        // previous offset + base - current offset
        ReOrientCase{"HotspotHeadYaw90", ViewType::HOTSPOT, true, true, 90, 0, 10 + 90 - 25, 1},
        ReOrientCase{"HotspotHeadYaw180", ViewType::HOTSPOT, true, true, 180, 0, 10 + 180 - 25, 1},
        ReOrientCase{"HotspotHeadYaw270CountsAsMinus90", ViewType::HOTSPOT, true, true, 270, 0, 10 - 90 - 25, 1},
        ReOrientCase{"CollabHotspotPresenterYaw", ViewType::COLLAB_HOTSPOT, true, true, 90, 200, 10 + 200 - 360 - 25,
                     1},
        ReOrientCase{"HotspotWithoutPreviousOffset", ViewType::HOTSPOT, true, false, 90, 0, 40, 1},
        ReOrientCase{"HotspotIntoAnotherExperience", ViewType::HOTSPOT, false, true, 90, 0, 40, 1},
        ReOrientCase{"SceneGroupNoRecenter", ViewType::SCENE_GROUP, true, true, 90, 0, 40, 0},
        ReOrientCase{"DefaultRecenters", ViewType::DEFAULT, true, true, 90, 0, 40, 1},
        ReOrientCase{"FloorplanHotspot", ViewType::FLOORPLAN_HOTSPOT, true, true, 90, 0, 40, 1}),
    [](const ::testing::TestParamInfo<ReOrientCase>& p) { return std::string(p.param.name); });

TEST_F(PresentationTest, LeavingARenderShowsTheBuiltInLobbyOrTheBrandedOne) {
    auto vre = GridExperience("a", 1, 1);
    viewer::VREMaster& vm = MakeCatalogue(List({vre}));
    // Starts outside the lobby, so that the check after the unload proves the unload set the
    // state.
    vm.SetIsLobby(false);
    engine::ScopedLogCapture log;
    vm.UnloadFPRCubemap(false, false);
    EXPECT_TRUE(vm.IsLobby());
    EXPECT_TRUE(vm.isUnloading);
    EXPECT_TRUE(vm.IsLoading());
    EXPECT_TRUE(log->Contains("<color=green>LOADING BUNDLED LOBBY</color>"));
    ASSERT_EQ(decoder.Requests().size(), 12u);  // shipped faces are asked for at once
    // The built-in lobby is no render of the catalogue: its requests carry the slug "na" and a
    // path in the data folder.
    EXPECT_EQ(decoder.Requests()[0].slug, "na");
    EXPECT_EQ(decoder.Requests()[0].path, data.str() + "/lobby_ll");
    // Turns the rig away from zero on purpose. Only then does the yaw of 0 checked below show that
    // the finished lobby load resets it, which it does without a recenter.
    rig().root->transform().SetRotation(engine::Quat::Euler(0, 33, 0));
    AnswerFaces();
    Frames(3);
    EXPECT_TRUE(vm.HasLoaded());
    EXPECT_EQ(left().sharedMaterials[0]->GetFloat("_Rotation"), 180.0f);
    EXPECT_NEAR(rig().RigYaw(), 0.0f, 1e-4f);
    EXPECT_EQ(rig().recenters, 0);

    auto branded = CubeRender("brand", 30);
    branded->hasLoaded = true;
    vm.brandedLobby = branded;
    // Drops the built-in lobby's requests, so that the first entry read below belongs to the
    // branded one.
    decoder.ClearRequests();
    vm.UnloadFPRCubemap(true, false);
    EXPECT_TRUE(log->Contains("<color=green>LOADING BRANDED LOBBY brand</color>"));
    CompleteLoad();
    EXPECT_EQ(decoder.Requests()[0].slug, "brand");
    // The render's offset of 30 is added to the base rotation of 180, the value seen above for the
    // built-in lobby.
    EXPECT_EQ(left().sharedMaterials[0]->GetFloat("_Rotation"), 210.0f);
    // Named after the last requested experience: none was requested here.
    EXPECT_EQ(left().sharedMaterials[0]->name, "F_");
}

TEST_F(PresentationTest, AFailedFaceLoadFadesBackInAndLetsTheViewerLeave) {
    auto vre = GridExperience("a", 1, 1);
    viewer::VREMaster& vm = MakeCatalogue(List({vre}));
    vm.LoadFPRCubemap(true, ViewType::DEFAULT);
    Frame();
    RunFor(0.3);
    ASSERT_EQ(decoder.Requests().size(), 12u);
    // Eleven usable answers are not enough: one bad face fails the whole load, and no partial
    // result counts as loaded.
    for (std::size_t i = 0; i < 11; ++i) decoder.Answer(i);
    decoder.AnswerRaw("a-g0-r0;not-a-face;7");  // the twelfth answer is unusable
    Frames(3);
    EXPECT_FALSE(vm.HasLoaded());
    EXPECT_TRUE(vm.LoadFailed());
    // The fade back in has to happen on failure too, or the view would stay faded out.
    EXPECT_EQ(rig().fades.back().mode, ScreenFadeMode::FadeIn);
    // The next request clears the mark.
    vm.LoadFPRCubemap(false, ViewType::DEFAULT);
    EXPECT_FALSE(vm.LoadFailed());
}

TEST_F(PresentationTest, AVideoRenderWithoutAPlayerOrWithAnUnsafeNameFailsSafely) {
    // The first render needs a video player, which this scene does not have. The second has a slug
    // that would climb out of its folder if it were used in a path.
    auto video = Experience("v", {Group("g", {VideoRender("clip"), CubeRender("../escape")})});
    viewer::VREMaster& vm = MakeCatalogue(List({video}));
    engine::ScopedLogCapture log;
    vm.LoadFPRCubemap(true, ViewType::DEFAULT);
    // The missing player comes to light when the load starts, not when it is requested, so a frame
    // has to pass before the failure can be seen.
    Frame();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "Error loading fpr: no player for video renders"));
    EXPECT_EQ(tracker->Named("VREMaster: Error loading fpr no player for video renders in this scene").size(), 1u);
    EXPECT_TRUE(vm.LoadFailed());
    // The pending flag drops on failure as well. If it stayed up, the request below would be
    // ignored.
    EXPECT_FALSE(vm.isLoading);
    EXPECT_EQ(rig().fades.back().mode, ScreenFadeMode::FadeIn);

    vm.LoadNextCubemap(true);
    Frame();
    EXPECT_TRUE(vm.LoadFailed());
    EXPECT_TRUE(decoder.Requests().empty());  // nothing outside the data folder is asked for
}

TEST_F(PresentationTest, MaterialsAndTexturesDoNotPileUpOverLoads) {
    auto vre = GridExperience("a", 1, 3);
    viewer::VREMaster& vm = MakeCatalogue(List({vre}));
    vm.LoadFPRCubemap(false, ViewType::DEFAULT);
    Frame();
    CompleteLoad();
    // The baseline is taken after one complete load, when a full set of materials and textures is
    // already alive. Later loads must replace that set and not add to it.
    const auto materials = engine::Material::LiveCount();
    const auto textures = engine::Texture::LiveCount();
    // Six steps over three renders run past the end of the group, so renders shown before are
    // loaded again and must not leave their earlier objects behind.
    for (int i = 0; i < 6; ++i) {
        decoder.ClearRequests();
        ASSERT_TRUE(vm.LoadNextCubemap(false));
        Frame();
        CompleteLoad();
        ASSERT_TRUE(vm.HasLoaded()) << i;
        EXPECT_EQ(engine::Material::LiveCount(), materials) << i;
        EXPECT_EQ(engine::Texture::LiveCount(), textures) << i;
    }
}

TEST_F(PresentationTest, AJumpAtTheEndOfAVideoLoadsItsDestinationOrReloadsTheCurrentOne) {
    auto video = VideoRender("clip");
    video->playbackMode = content::FPRV2::PLAYBACK_MODE::JUMP;
    video->transitionDestFprSlug = "dest";
    auto vre = Experience("v", {Group("g", {video, CubeRender("dest")})});
    viewer::VREMaster& vm = MakeCatalogue(List({vre}));
    // Nothing has been requested yet, so the current experience is named by hand. The transition
    // starts from it and from the group's selected render, the video at index 0.
    vm.curVRESlug = "v";
    vm.VideoPlaybackTransition();
    EXPECT_TRUE(vm.isLoading);
    EXPECT_EQ(vm.CurFPRSlug(), "dest");
    // The destination is the second render of its group, hence index 1.
    EXPECT_EQ((*vre->sgs)[0]->localFprIdx, 1);
    // Starts the pending load, so that the second transition is not ignored.
    Frame();

    // A destination that is not there leaves the selection: the current render loads again.
    (*vre->sgs)[0]->fprIdx = 0;
    // Selects the video again and points its jump at a slug that the experience does not contain.
    video->transitionDestFprSlug = "missing";
    vm.VideoPlaybackTransition();
    EXPECT_EQ(vm.CurFPRSlug(), "clip");
}

}  // namespace
}  // namespace viewertest
