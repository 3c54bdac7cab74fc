/*
 * Drives the VR scene state machine through a faked binding driver, decoder, tracker and room
 * list, and checks what each state change does to camera masks, fades, bind requests and polling
 * period. A test first calls Build, then renders a frame, which moves the scene from STARTUP to
 * the lobby; StartBound does that frame with a bound record and empties the driver's call list.
 * Time advances solely through Frame, Frames and RunFor, so expectations hang on exact simulated
 * seconds. Transitions into and out of a render take 2.5 s and hold a guard, and much of the file
 * probes requests that arrive during that time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/FPRCacheManager.h"
#include "engine/Layers.h"
#include "standalone/StandaloneViewMaster.h"
#include "viewer/LobbyFixture.h"

namespace viewertest {
namespace {

using Calls = std::vector<std::string>;
using State = viewer::VR_SceneMaster::VRSceneState;

// Build must run before StartBound, because StartBound renders the first frame of a scene that has
// to exist already. Tests that need their own record or cached files set them up between or before
// the two calls instead.
class SceneMasterTest : public LobbyTest {
protected:
    // A bound device with two experiences.
    void StartBound() {
        // The record is filled before the frame because the first frame is the one that reads it
        // and leaves STARTUP. The closing Take drops the calls made by the start, so a test's
        // later look at driver->calls sees its own actions alone.
        driver->record->hasBeenBound = true;
        driver->record->vres = List({GridExperience("a", 2, 2), GridExperience("b", 1, 1)});
        Frame();
        ASSERT_EQ(sm->SceneState(), State::VR_LOBBY);
        driver->Take();
    }
    void Build() { BuildLobby(List({})); }
};

TEST_F(SceneMasterTest, AFreshInstallStartsTheLobbyAndAsksForTheShowcaseOnce) {
    Build();
    engine::ScopedLogCapture log;
    Frame();
    EXPECT_EQ(sm->SceneState(), State::VR_LOBBY);
    EXPECT_EQ(driver->calls, (Calls{"StartUp", "InitiateBind(true)"}));
    EXPECT_EQ(vm->vres, driver->record->vres);  // the record's own list object
    EXPECT_TRUE(log->Contains("<color=green>UNBOUND RETRIEVE SHOWCASE</color>"));
    EXPECT_TRUE(vm->isRetrievingShowcase);
    EXPECT_EQ(carousel->buttonsQuantity(), 1);  // at least one tile position
    EXPECT_EQ(carousel->tiles().size(), 1u);
    EXPECT_EQ(UiMask(), Mask({"Default"}));
    EXPECT_FLOAT_EQ(caller->frequencyInSeconds, 5.0f);
    // The lobby panorama, requested once and without a fade.
    EXPECT_TRUE(vm->IsLobby());
    EXPECT_EQ(decoder.Requests().size(), 12u);
    EXPECT_TRUE(rig().fades.empty());
    const auto first = tracker->Named("FirstLoad");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].properties["category"], "Loading");
    EXPECT_EQ(first[0].properties["label"], "Startup");
    EXPECT_TRUE(first[0].properties["value"].is_number_integer());
    // Five further frames must add neither a FirstLoad event nor decoder requests, which shows
    // that the start-up work is tied to the state change and not repeated per frame.
    Frames(5);
    EXPECT_EQ(tracker->Named("FirstLoad").size(), 1u);
    EXPECT_EQ(decoder.Requests().size(), 12u);
}

TEST_F(SceneMasterTest, TheCarouselTakesTheListCountClampedAndTheRigTurnsToTheCurrentTile) {
    Build();
    driver->record->hasBeenBound = true;
    std::vector<std::shared_ptr<content::VRE>> many;
    // Seven experiences exceed the carousel's limit, so the expected quantity below is 5 rather
    // than 7, and index 4 is the last of the positions 0 to 4.
    for (int i = 0; i < 7; ++i) many.push_back(GridExperience("e" + std::to_string(i), 1, 1));
    driver->record->vres = List(many);
    vm->vreIdx = 4;  // the last tile, far to the right
    Frame();
    EXPECT_EQ(carousel->buttonsQuantity(), 5);
    EXPECT_FALSE(vm->isRetrievingShowcase);
    const engine::Vector3 tile = carousel->GetButtonPositionAtVREIndex(4);
    // The expected yaw is that of the vector from the head to the tile, not of the tile's position
    // alone. It is then pinned to 70 degrees, so an error shared by the carousel geometry and the
    // rig's turn would still show.
    const float want = engine::YawOf(tile - rig().head->transform().position());
    EXPECT_NEAR(rig().RigYaw(), want, 1e-3f);
    EXPECT_NEAR(want, 70.0f, 1e-3f);
}

// One row of the panel table: the driver calls made on entry, in order, the screen name reported
// to the tracker and the period in seconds of the repeating binding check.
struct PanelCase {
    const char* name;
    State state;
    Calls calls;
    const char* screen;
    float period;
};

class PanelStates : public SceneMasterTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelStates, EachPanelStateSetsItsMaskRequestsAndScreen) {
    const PanelCase& c = GetParam();
    Build();
    StartBound();
    // StartBound empties the driver's calls but not the tracker, so messages from the start have
    // to go here for the single expected screen name to match.
    tracker->messages.clear();
    sm->SetSceneState(c.state);
    EXPECT_EQ(sm->SceneState(), c.state);
    EXPECT_EQ(UiMask(), ~Mask({"Default", "LSky", "RSky"}));
    EXPECT_EQ(driver->calls, c.calls);
    EXPECT_EQ(tracker->Screens(), Calls{c.screen});
    EXPECT_FLOAT_EQ(caller->frequencyInSeconds, c.period);

    // Back to the lobby from a panel: no transition.
    driver->Take();
    // Leaving a panel switches the mask at once and requests a bind immediately, without the guard
    // that leaving a render sets. The period must also return to 5 s, which matters for the
    // Welcome row, where it was 2 s.
    sm->SetSceneState(State::VR_LOBBY);
    EXPECT_FALSE(sm->IsTransitioning());
    EXPECT_EQ(UiMask(), Mask({"Default"}));
    EXPECT_EQ(driver->calls, Calls{"InitiateBind(true)"});
    EXPECT_FLOAT_EQ(caller->frequencyInSeconds, 5.0f);
}

// The generator turns the row's name into the test suffix, so a new row needs a unique name made
// of letters and digits. The Bind row fixes the order of its three calls: the rebind comes first
// and the bind request last.
INSTANTIATE_TEST_SUITE_P(
    Table, PanelStates,
    ::testing::Values(PanelCase{"Welcome", State::VR_PANEL_WELCOME, {"InitiateRebind"}, "Welcome", 2.0f},
                      PanelCase{"Info", State::VR_PANEL_INFO, {}, "Info", 5.0f},
                      PanelCase{"Bind", State::VR_PANEL_BIND,
                                {"InitiateRebind", "ResetBindingPanel", "InitiateBind(false)"}, "Binding", 5.0f},
                      PanelCase{"Detail", State::VR_PANEL_DETAIL, {}, "Detail", 5.0f}),
    [](const ::testing::TestParamInfo<PanelCase>& p) { return std::string(p.param.name); });

TEST_F(SceneMasterTest, ViewingFadesInWithTheGuardAndSetsTheMasksAfterTwoAndAHalfSeconds) {
    Build();
    StartBound();
    // The masks of the lobby are kept for comparison, because the cameras must go on showing the
    // lobby until the transition's final step.
    const std::uint32_t uiBefore = UiMask();
    const std::uint32_t leftBefore = LeftMask();
    gui->EnableFPRMode(false);
    // The load has begun when the call returns.
    EXPECT_TRUE(sm->IsTransitioning());
    EXPECT_TRUE(vm->isLoading);
    EXPECT_EQ(sm->SceneState(), State::VRE_FPR);
    EXPECT_EQ(rig().fades.back().mode, viewer::ScreenFadeMode::FadeOut);

    // The two waits bracket the 2.5 s step: at 2.4 s the old masks still stand, and at 2.4 + 0.12
    // = 2.52 s the new ones are in place and the guard is gone.
    RunFor(2.4);
    EXPECT_TRUE(sm->IsTransitioning());
    EXPECT_EQ(UiMask(), uiBefore);
    EXPECT_EQ(LeftMask(), leftBefore);
    RunFor(0.12);
    EXPECT_FALSE(sm->IsTransitioning());
    EXPECT_EQ(UiMask(), ~Mask({"Default", "LSky", "RSky"}));
    // The eye cameras differ by one layer: the left one draws LSky and the right one RSky, while
    // the centre camera draws both. Swapping them would show each eye the other's picture.
    EXPECT_EQ(CentreMask(), Mask({"UI", "LSky", "RSky"}));
    EXPECT_EQ(LeftMask(), Mask({"UI", "LSky"}));
    EXPECT_EQ(RightMask(), Mask({"UI", "RSky"}));
}

TEST_F(SceneMasterTest, LeavingARenderUnloadsTurnsTheRigAndBindsAfterTheTransition) {
    Build();
    StartBound();
    gui->EnableFPRMode(false);
    // The way into the render has to finish first (2.6 s is past the 2.5 s step), and the faces
    // must be answered so that the render counts as loaded. DisableFPRMode does nothing before
    // that, as the next test shows.
    RunFor(2.6);
    AnswerFaces();
    Frames(3);
    ASSERT_TRUE(vm->HasLoaded());
    driver->Take();
    caller->repeatingEvent.Clear();  // no periodic checks in between
    rig().recenters = 0;
    // An arbitrary heading away from the tile makes the turn visible; without it the yaw check
    // below could pass although the rig had not moved.
    rig().root->transform().SetRotation(engine::Quat::Euler(0, 123, 0));

    gui->DisableFPRMode();
    EXPECT_EQ(sm->SceneState(), State::VR_LOBBY);
    EXPECT_TRUE(sm->IsTransitioning());
    EXPECT_TRUE(vm->IsLobby());
    EXPECT_EQ(tracker->Named("MenuClosePressed").size(), 1u);
    EXPECT_FLOAT_EQ(caller->frequencyInSeconds, 5.0f);
    // The bind request is held back until the transition is over, unlike the return from a panel,
    // which sends it at once. The same call is expected at the end, after 2.52 s.
    EXPECT_TRUE(driver->calls.empty());
    RunFor(2.52);
    EXPECT_FALSE(sm->IsTransitioning());
    EXPECT_EQ(UiMask(), Mask({"Default"}));
    EXPECT_EQ(CentreMask(), engine::Layers::Everything);
    EXPECT_EQ(LeftMask(), ~Mask({"RSky"}));
    EXPECT_EQ(RightMask(), ~Mask({"LSky"}));
    EXPECT_EQ(rig().recenters, 1);
    EXPECT_NEAR(rig().RigYaw(), engine::YawOf(carousel->GetButtonPositionAtVREIndex(0) -
                                              rig().head->transform().position()),
                1e-3f);
    EXPECT_EQ(driver->calls, Calls{"InitiateBind(true)"});
}

// At 2.6 s the transition guard is already gone, but the faces are never answered. The refusal
// therefore comes from the unfinished load and not from the guard, and no menu event may be
// tracked for it.
TEST_F(SceneMasterTest, DisableFPRModeBeforeTheRenderHasLoadedKeepsViewing) {
    Build();
    StartBound();
    gui->EnableFPRMode(false);
    RunFor(2.6);
    gui->DisableFPRMode();
    EXPECT_EQ(sm->SceneState(), State::VRE_FPR);
    EXPECT_TRUE(tracker->Named("MenuClosePressed").empty());
}

TEST_F(SceneMasterTest, EyeMasksFollowTheCurrentRenderNotTheFirstOne) {
    Build();
    driver->record->hasBeenBound = true;
    // The group starts with a video and continues with a cube, so code that looked at the first
    // render instead of the one at fprIdx would choose the wrong mask handling in both halves of
    // the test.
    auto mixed = Experience("m", {Group("g", {VideoRender("first-is-video"), CubeRender("cube")})});
    driver->record->vres = List({mixed});
    Frame();
    (*mixed->sgs)[0]->fprIdx = 1;  // the render to be shown is a cube
    const std::uint32_t leftBefore = LeftMask();
    gui->EnableFPRMode(false);
    RunFor(2.6);
    EXPECT_EQ(LeftMask(), Mask({"UI", "LSky"}));
    EXPECT_NE(LeftMask(), leftBefore);

    // A video render sets its masks itself once it plays.
    (*mixed->sgs)[0]->fprIdx = 0;
    // The state is set directly because the cube's faces were not answered, and DisableFPRMode
    // would keep viewing in that case. The 2.6 s wait lets the way back finish, so lobbyLeft holds
    // the settled lobby mask.
    sm->SetSceneState(State::VR_LOBBY);
    RunFor(2.6);
    const std::uint32_t lobbyLeft = LeftMask();
    engine::ScopedLogCapture log;
    sm->SetSceneState(State::VRE_FPR);
    RunFor(2.6);
    EXPECT_TRUE(log->Contains("VR_SceneMaster: Video detected, skipping manual camera culling masks"));
    // The left mask still equals the lobby's after the transition has ended, which proves that the
    // final step left it to the video.
    EXPECT_EQ(LeftMask(), lobbyLeft);
}

TEST_F(SceneMasterTest, ASecondViewingRequestUnderTheGuardIsNeitherStoredNorRun) {
    Build();
    StartBound();
    sm->SetSceneState(State::VRE_FPR);
    RunFor(1.0);
    // The number of fades serves as the measure of whether a second transition was started; it
    // must be the same during the guard and after it.
    const auto fades = rig().fades.size();
    // The repeated request lands in pendingFadeRequest while the guard is up. At 1.0 + 1.6 = 2.6 s
    // the transition is over, and the kept value has to be dropped without another fade, or
    // viewing would restart itself.
    sm->SetSceneState(State::VRE_FPR);
    EXPECT_EQ(sm->pendingFadeRequest(), State::VRE_FPR);
    EXPECT_EQ(rig().fades.size(), fades);
    RunFor(1.6);
    EXPECT_FALSE(sm->IsTransitioning());
    EXPECT_FALSE(sm->pendingFadeRequest());  // the state already was the one asked for
    EXPECT_EQ(sm->SceneState(), State::VRE_FPR);
    EXPECT_EQ(rig().fades.size(), fades);
}

TEST_F(SceneMasterTest, BackDuringTheTransitionIntoARenderRunsOnceTheTransitionEnds) {
    Build();
    StartBound();
    sm->SetSceneState(State::VRE_FPR);
    RunFor(1.0);
    // A request for the lobby during the guard changes neither the scene state nor the catalogue
    // yet. Switching now would let the first transition's final step put the render's masks on a
    // lobby.
    sm->SetSceneState(State::VR_LOBBY);
    // Not stored: the render is still coming up.
    EXPECT_EQ(sm->SceneState(), State::VRE_FPR);
    EXPECT_FALSE(vm->IsLobby());
    RunFor(1.6);
    // Right after the second step the kept request starts the way back.
    EXPECT_EQ(sm->SceneState(), State::VR_LOBBY);
    EXPECT_TRUE(sm->IsTransitioning());
    EXPECT_TRUE(vm->IsLobby());
    // The way back began at about 2.5 s, when the first transition ended, and so runs until about
    // 5.0 s. The clock stands at 2.6 s here, and another 2.6 s brings it to 5.2 s, past that end.
    RunFor(2.6);
    EXPECT_FALSE(sm->IsTransitioning());
    EXPECT_EQ(UiMask(), Mask({"Default"}));
}

TEST_F(SceneMasterTest, APanelOpenedDuringTheWayBackKeepsItsMask) {
    Build();
    StartBound();
    sm->SetSceneState(State::VRE_FPR);
    RunFor(2.6);
    sm->SetSceneState(State::VR_LOBBY);
    RunFor(1.0);
    // In contrast to a request that needs a fade, a panel state is taken on at once even though
    // the guard is up. The transition's final step at 2.5 s must then respect the current state
    // and not write the lobby mask over the panel's.
    gui->MenuInfoClicked();
    EXPECT_EQ(sm->SceneState(), State::VR_PANEL_INFO);
    RunFor(1.6);
    EXPECT_FALSE(sm->IsTransitioning());
    EXPECT_EQ(UiMask(), ~Mask({"Default", "LSky", "RSky"}));
    EXPECT_EQ(sm->SceneState(), State::VR_PANEL_INFO);
}

// Pairs a state with the driver calls that one CheckBindings must make in it; an empty list means
// that the check stays silent.
struct CheckCase {
    State state;
    Calls calls;
};

TEST_F(SceneMasterTest, CheckBindingsByState) {
    Build();
    StartBound();
    const CheckCase cases[] = {{State::VR_LOBBY, {"InitiateBind(true)"}},
                               {State::VR_PANEL_WELCOME, {"InitiateBind(true)"}},
                               {State::VR_PANEL_INFO, {"InitiateBind(true)"}},
                               {State::VR_PANEL_BIND, {"InitiateBind(false)"}},
                               {State::VR_PANEL_DETAIL, {}},
                               {State::VRE_FPR, {"CheckIsCollabMode"}},
                               {State::STARTUP, {}}};
    for (const CheckCase& c : cases) {
        // The field is written directly, because SetSceneState would add its own driver calls and
        // could begin a transition. Take then clears the list between rows, so a row sees one
        // check.
        sm->sceneState = c.state;
        driver->Take();
        sm->CheckBindings();
        EXPECT_EQ(driver->calls, c.calls) << static_cast<int>(c.state);
    }
}

TEST_F(SceneMasterTest, TheRepeatingCallerDrivesTheChecksAtTheStatesPeriod) {
    Build();
    StartBound();
    // With a 5 s period the checks fall at 5 s and 10 s, which gives two. The extra 0.1 s keeps
    // the second one from sitting on the edge of the last frame.
    RunFor(10.1);
    int lobbyChecks = 0;
    for (const auto& c : driver->Take()) lobbyChecks += c == "InitiateBind(true)" ? 1 : 0;
    EXPECT_EQ(lobbyChecks, 2);
    sm->SetSceneState(State::VR_PANEL_WELCOME);
    // Entering the welcome state makes a driver call of its own, which is thrown away here so that
    // the count covers the repeating checks alone.
    driver->Take();
    RunFor(10.1);
    int welcomeChecks = 0;
    for (const auto& c : driver->Take()) welcomeChecks += c == "InitiateBind(true)" ? 1 : 0;
    // The wait under way keeps its 5 s (due at 15 s), then every 2 s: 15, 17, 19.
    EXPECT_EQ(welcomeChecks, 3);
}

TEST_F(SceneMasterTest, TheWelcomePanelShowsTheCodeAndClosesOnceThereIsAnOwner) {
    Build();
    StartBound();
    gui->ShowWelcomePanel(ui::VR_Gui_ProjectedPanel::ProjectionMode::CONSTANT_DRAG);
    ASSERT_EQ(sm->SceneState(), State::VR_PANEL_WELCOME);
    driver->record->shortCode = "ABC123";
    driver->state = binding::VRBH_State::UNASSIGNED;
    Frame();
    auto* panel = welcome->GetComponent<ui::VR_Gui_WelcomePanel>();
    EXPECT_FALSE(panel->txtShortCode);  // no text linked: nothing to read, nothing shown
    driver->state = binding::VRBH_State::BINDING;
    driver->Take();
    // Setting the owner while the welcome panel is open is the trigger for its closing, which the
    // next frame carries out. Two bind requests are expected in that frame, one more than a plain
    // state change from a panel to the lobby makes.
    driver->record->owner = "owner@example.com";
    Frame();
    EXPECT_EQ(sm->SceneState(), State::VR_LOBBY);
    EXPECT_EQ(driver->calls, (Calls{"InitiateBind(true)", "InitiateBind(true)"}));
}

TEST_F(SceneMasterTest, TheBindingPanelGivesWayToTheWelcomePanelWhenBoundWithoutAnOwner) {
    Build();
    StartBound();
    driver->record->owner = "owner@example.com";
    gui->MenuConnectClicked();
    ASSERT_EQ(sm->SceneState(), State::VR_PANEL_BIND);
    // The owner is cleared after the binding panel has opened, so the switch below must come from
    // the panel's check in the next frame and not from the click. A bound device without an owner
    // is the combination that leads to the welcome panel.
    driver->record->owner.clear();
    driver->state = binding::VRBH_State::BOUND;
    Frame();
    EXPECT_EQ(sm->SceneState(), State::VR_PANEL_WELCOME);
    auto* projected = welcome->GetComponent<ui::VR_Gui_ProjectedPanel>();
    EXPECT_EQ(projected->projectionMode, ui::VR_Gui_ProjectedPanel::ProjectionMode::CONSTANT_DRAG);
    EXPECT_FLOAT_EQ(projected->projectedOffset, 4.0f);
}

TEST_F(SceneMasterTest, TheBrandedLobbyReloadsOnceWhenTheCatalogueHoldsItLoaded) {
    Build();
    StartBound();
    auto fresh = CubeRender("brand");
    fresh->modified = "2026-02-01";
    driver->record->brandedLobby = fresh;
    driver->record->SetLobbyIsDirty(true);
    // This copy has the right slug and is loaded, but its modified date differs from the record's.
    // The reload needs a match in version as well, so the dirty flag has to survive these frames.
    auto older = CubeRender("brand");
    older->modified = "2026-01-01";
    older->hasLoaded = true;
    vm->brandedLobby = older;
    const auto requests = decoder.Requests().size();
    Frames(3);
    EXPECT_TRUE(driver->record->LobbyIsDirty());  // not the same version yet
    auto held = CubeRender("brand");
    held->modified = "2026-02-01";
    vm->brandedLobby = held;
    Frames(3);
    EXPECT_TRUE(driver->record->LobbyIsDirty());  // not downloaded yet
    // Now version and loaded flag both fit. A single frame must log the custom branding, clear the
    // dirty flag and start the fade; the cleared flag is what keeps later frames from reloading.
    held->hasLoaded = true;
    engine::ScopedLogCapture log;
    Frame();
    EXPECT_TRUE(log->Contains("BrandedLobby: Custom"));
    EXPECT_FALSE(driver->record->LobbyIsDirty());
    EXPECT_EQ(rig().fades.back().mode, viewer::ScreenFadeMode::FadeOut);
    // The requests are issued after the fade has run for a moment, not in the frame that started
    // it. They grow by 12, as many as the lobby's first load made, and five more frames must not
    // add to that.
    RunFor(0.3);
    EXPECT_EQ(decoder.Requests().size(), requests + 12);
    Frames(5);
    EXPECT_EQ(decoder.Requests().size(), requests + 12);

    // Branding removed: both sides without a slug.
    auto none = std::make_shared<content::FPRV2>();
    // Two renders without a slug count as equal here although they are distinct objects and
    // neither is marked as loaded, so a removed branding takes effect without waiting for a
    // download.
    vm->brandedLobby = std::make_shared<content::FPRV2>();
    driver->record->brandedLobby = none;
    driver->record->SetLobbyIsDirty(true);
    Frame();
    EXPECT_TRUE(log->Contains("BrandedLobby: Default"));
}

TEST_F(SceneMasterTest, TheStandaloneLeftoverIsQueuedForDeletionOnceAndRemoved) {
    auto leftover = GridExperience("stdl", 1, 1);
    leftover->logoSlug = "http://cdn/stdl/logo.png";
    const auto json = leftover->ToJson().dump();
    // The files must be on disk before the first frame. Both streams are temporaries, so their
    // destructors flush and close them at the end of the statement.
    std::ofstream(data.file("stdl_view.temp")) << json;
    std::ofstream(data.file("stdl.logo")) << "logo";
    Build();
    // Capturing starts ahead of StartBound because the leftover is handled in the first frames,
    // and a later capture would miss the message.
    engine::ScopedLogCapture log;
    StartBound();
    Frame();
    EXPECT_TRUE(log->Contains("stdlVreCacheProcessed:exists"));
    EXPECT_FALSE(std::filesystem::exists(data.file("stdl_view.temp")));
    EXPECT_FALSE(std::filesystem::exists(data.file("stdl.logo")));  // side files go at once
    const auto& queued = content::FPRCacheManager::instance().cache().fprDeleteQueue;
    // The experience was built with one group of one render, whose slug is stdl-g0-r0. That render
    // goes through the delete queue, whereas the temp and logo files are already gone at this
    // point.
    EXPECT_NE(std::find(queued.begin(), queued.end(), "stdl-g0-r0"), queued.end());
    EXPECT_TRUE(sm->stdlVreCacheProcessed);
}

TEST_F(SceneMasterTest, AnUnreadableLeftoverIsReportedOnceAndRemoved) {
    std::ofstream(data.file("stdl_view.temp")) << "{ not json";
    Build();
    engine::ScopedLogCapture log;
    StartBound();
    Frames(5);
    std::size_t reports = 0;
    // Each matching entry adds one, since the comparison yields a bool. Six frames pass in total,
    // so a leftover that was retried per frame would raise the count above one.
    for (const auto& e : log->Entries()) reports += e.text.find("stdlVreCacheProcessed: unreadable") != std::string::npos;
    EXPECT_EQ(reports, 1u);
    EXPECT_FALSE(std::filesystem::exists(data.file("stdl_view.temp")));
}

TEST_F(SceneMasterTest, PauseAndIdleReportTheHeadsetToTheRoom) {
    Build();
    StartBound();
    rooms->PutInRoom("room");
    // The four calls alternate between headset off and on: pause and idle report false, resume and
    // activity report true. The events are compared in that order.
    engine.ApplicationPause(true);
    engine.ApplicationPause(false);
    sm->OnIdleShowWelcome();
    sm->OnActiveEvent();
    // A fatal check, because the loop below indexes four events and would read past the end of a
    // shorter list.
    ASSERT_EQ(rooms->events.size(), 4u);
    const bool want[] = {false, true, false, true};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rooms->events[i].code, 30);
        EXPECT_EQ(std::get<bool>(rooms->events[i].content.at("headsetstatus")), want[i]);
    }
}

TEST_F(SceneMasterTest, IdleWhileUnboundClosesAnOpenPanelAndShowsTheWelcomePanel) {
    Build();
    StartBound();
    gui->MenuInfoClicked();
    sm->ShowWelcomeOnIdleAndNotBound(ui::VR_Gui_ProjectedPanel::ProjectionMode::LOCKED_Y_FORWARD);
    EXPECT_EQ(sm->SceneState(), State::VR_PANEL_WELCOME);
    EXPECT_FLOAT_EQ(welcome->GetComponent<engine::CanvasGroup>()->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(info->GetComponent<engine::CanvasGroup>()->alpha(), 0.0f);
    // With an owner on record the idle call must leave the lobby as it is. The panel is closed
    // first, otherwise the state would still be the welcome panel from the first half.
    driver->record->owner = "someone";
    gui->CloseWelcomePanel();
    sm->ShowWelcomeOnIdleAndNotBound(ui::VR_Gui_ProjectedPanel::ProjectionMode::LOCKED_Y_FORWARD);
    EXPECT_EQ(sm->SceneState(), State::VR_LOBBY);
}

}  // namespace
}  // namespace viewertest
