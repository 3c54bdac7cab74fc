// The standalone viewer master: what its first frame does with the recorded
// request, its own entry points, following the presenter, the room upkeep and
// leaving for the lobby.
#include <gtest/gtest.h>

#include "StandaloneFixture.h"
#include "content/SceneGroup.h"

namespace stdltest {
namespace {

// Builds an experience with one group of two renders whose slugs derive from its own: "mine" gives
// "mine-group", "mine-one" and "mine-two". The loaded flag decides whether the viewer can show it
// at once or has to download it.
std::shared_ptr<content::VRE> Experience(const std::string& slug, bool loaded) {
    auto vre = std::make_shared<content::VRE>();
    vre->slug = slug;
    vre->isLoaded = loaded;
    auto group = std::make_shared<content::SceneGroup>();
    group->slug = slug + "-group";
    group->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
    for (const char* name : {"one", "two"}) {
        auto fpr = std::make_shared<content::FPRV2>();
        fpr->slug = slug + "-" + name;
        group->fprs->push_back(fpr);
    }
    vre->sgs->push_back(group);
    return vre;
}

// Adds the scenes without opening one, so that a test can first set the static request and the
// device record which the viewer's first frame reads.
class ViewMasterTest : public StandaloneTest {
protected:
    void SetUp() override { AddStubScenes(); }
};

// One recorded request and the state the first frame must reach. The last field is the network
// manager's flag after that frame; the test clears it before each case.
struct FirstFrameCase {
    const char* what;
    Startup startup;
    const char* vreSlug;
    const char* collabVre;
    const char* collabFpr;
    const char* lsCode;
    State expected;
    bool autoConnect;
};

TEST_F(ViewMasterTest, TheFirstFrameActsOnTheRecordedRequestFirstMatchWins) {
    // Several cases also fill fields that belong to another kind of request, to show that the
    // startup kind alone picks the branch. "experience without slug" carries both presenter slugs
    // and the code L1, yet stays in STARTUP instead of falling through to them.
    const FirstFrameCase cases[] = {
        {"experience", Startup::DeeplinkVre, "demo", "", "", "", State::VRE_PARSING, false},
        {"experience without slug", Startup::DeeplinkVre, "", "v", "f", "L1", State::STARTUP, false},
        {"presenter, unknown experience", Startup::Collab, "demo", "v", "f", "", State::VRE_PARSING, false},
        {"presenter with one slug", Startup::Collab, "", "v", "", "L1", State::STARTUP, false},
        {"session by code", Startup::DeeplinkLiveStream, "demo", "", "", "L1", State::LS_WAITING, false},
        {"session from the lobby", Startup::Livestream, "", "", "", "L2", State::LS_WAITING, true},
        {"session without code", Startup::Livestream, "demo", "v", "f", "", State::STARTUP, false},
    };
    for (const FirstFrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The request and the network manager are static and outlive a scene load, so values from
        // the previous case would leak into this one.
        Utils::ResetForTests();
        collab::VRCollabNetworkManager::instance().autoConnect = false;
        Utils::startupState = c.startup;
        Utils::vreSlug = c.vreSlug;
        Utils::collabVRESlug = c.collabVre;
        Utils::collabFPRSlug = c.collabFpr;
        Utils::lsSessionCode = c.lsCode;
        Utils::lsRoomId = "room-joined-already";
        Open(1);
        ASSERT_NE(master(), nullptr);
        EXPECT_EQ(master()->ViewState(), c.expected);
        EXPECT_EQ(collab::VRCollabNetworkManager::instance().autoConnect, c.autoConnect);
        // A session by code starts without a room; one from the lobby keeps the room it joined.
        EXPECT_EQ(Utils::lsRoomId, c.startup == Startup::DeeplinkLiveStream && *c.lsCode ? "" : "room-joined-already");
    }
}

TEST_F(ViewMasterTest, APresenterMoveToALoadedExperienceOfTheDeviceShowsItAtOnce) {
    // The record has to be saved before the viewer opens. The first frame then finds "mine"
    // already loaded, and the second slug selects the second of its two renders.
    SaveRecord("dev-slug", "dev-code", {Experience("mine", true), Experience("other", false)});
    Utils::startupState = Startup::Collab;
    Utils::collabVRESlug = "mine";
    Utils::collabFPRSlug = "mine-two";
    Open(1);
    EXPECT_EQ(master()->ViewState(), State::VRE_VIEWING);
    auto* vm = master()->vreMaster.get();
    ASSERT_TRUE(vm && vm->CurrentVRE());
    EXPECT_EQ(vm->CurrentVRE()->slug, "mine");
    EXPECT_EQ(vm->CurrentVRE()->GetCurFPR()->slug, "mine-two");
    // An empty queue proves that the loaded copy was used and nothing was fetched.
    EXPECT_TRUE(queue->all.empty());

    // A known experience that is not loaded downloads alone.
    master()->OnCollabIntentReceive("other", "other-one");
    EXPECT_EQ(master()->ViewState(), State::VRE_DOWNLOADING);
    // The catalogue now holds just the requested experience, although the record names two.
    ASSERT_EQ(vm->vres->size(), 1u);
    EXPECT_EQ(vm->vres->front()->slug, "other");
}

struct ViewerLsCase {
    const char* text;
    bool acts;
    const char* lsSessionCode;
    const char* namePref;  // "<absent>": not written
};

TEST_F(ViewMasterTest, LiveSessionTextsInTheViewerKeepAOnePieceTextWhole) {
    // A text is split only when both a code and a name are present: "ABC&name=Jo Ann" gives code
    // ABC and name Jo Ann. With either side empty, as in "&name=Jo" or "ABC&name=", the whole text
    // becomes the code and no name is written. Punctuation inside a code is kept, but a text of
    // punctuation alone starts nothing.
    const ViewerLsCase cases[] = {
        {"ABC", true, "ABC", "<absent>"},
        {"ABC&name=Jo Ann", true, "ABC", "Jo Ann"},
        {"&name=Jo", true, "&name=Jo", "<absent>"},
        {"ABC&name=", true, "ABC&name=", "<absent>"},
        {"A.B,C:D;E", true, "A.B,C:D;E", "<absent>"},
        {".,:;", false, "", "<absent>"},
    };
    for (const ViewerLsCase& c : cases) {
        SCOPED_TRACE(c.text);
        Utils::ResetForTests();
        // Preferences persist between cases; a name left by an earlier one would hide that this
        // text writes none.
        prefs->DeleteAll();
        tracker->messages.clear();
        Open(1);
        master()->OnHttpIntentReceive_LSCode(c.text);
        // The text is tracked even when it is not acted on, as with ".,:;".
        EXPECT_EQ(tracker->Named(std::string("LS:") + c.text).size(), 1u);
        EXPECT_EQ(Utils::lsSessionCode, c.lsSessionCode);
        EXPECT_EQ(Pref(Utils::kLsNameKey), c.namePref);
        EXPECT_EQ(master()->ViewState(), c.acts ? State::LS_WAITING : State::STARTUP);
    }
    // Deep links are locked by a room that withholds navigation (the client
    // rewrites the flag every frame from the room).
    rooms->PutInRoom("locked");
    rooms->roomTable = {{"allow_nav", false}};
    tracker->messages.clear();
    Open(1);
    // Checks the precondition: the frame run by Open must already have copied the room's refusal
    // into the flag, or the two calls below would prove nothing.
    ASSERT_FALSE(Utils::allowDeeplinks);
    master()->OnHttpIntentReceive_LSCode("XYZ");
    master()->OnSchemeIntentReceive_VreSlug("demo");
    // A refused deep link is not tracked either, unlike an unusable text received while links are
    // allowed.
    EXPECT_TRUE(tracker->messages.empty());
    EXPECT_EQ(master()->ViewState(), State::STARTUP);
    // Reachable by name, and obeyed whatever the flag says.
    engine.inbox().Post(standalone::kIntentObjectName, "OnIntentReceive_VreSlug", "demo");
    Frame();
    EXPECT_EQ(master()->ViewState(), State::VRE_PARSING);
}

TEST_F(ViewMasterTest, AnIntentDeliveredInTheFrameTheViewerLoadsIsKept) {
    // LoadScene is used instead of Open because Open would run the first frame before the message
    // could be posted.
    engine.LoadScene(1);
    engine.inbox().Post(standalone::kIntentObjectName, "OnSchemeIntentReceive_VreSlug", "demo");
    Frame();
    ASSERT_NE(master(), nullptr);
    EXPECT_EQ(master()->ViewState(), State::VRE_PARSING);
    // The first frame's own request (none here) leaves the fetch alone.
    Frame();
    EXPECT_EQ(master()->ViewState(), State::VRE_PARSING);
}

TEST_F(ViewMasterTest, ASecondExperienceRequestDuringAFetchIsIgnored) {
    // No record is saved first, which is what leaves the device without a server slug.
    Open(1);
    master()->OnSchemeIntentReceive_VreSlug("first");
    EXPECT_EQ(master()->ViewState(), State::VRE_PARSING);
    master()->OnSchemeIntentReceive_VreSlug("second");
    // Without a server slug the fetch waits 5 s for the bound check, then gives up.
    RunFor(5.1);
    EXPECT_EQ(master()->ViewState(), State::STARTUP);
}

TEST_F(ViewMasterTest, ExitLeavesForTheLobbyOnceAndRemembersTheSessionLeft) {
    Open(1);
    Utils::lsSessionCode = "S-77";
    auto* m = master();
    // The second call comes while the first is still leaving, and must add neither another fade
    // nor another lobby load.
    m->StartCoroutine(m->Exit(0.0f));
    m->StartCoroutine(m->Exit(1.0f));
    EXPECT_TRUE(m->IsTransitioning());
    // No frame has run yet, so the code is remembered as soon as leaving starts, not when the
    // lobby loads.
    EXPECT_EQ(Utils::lsLastAutoJoinedSessionCode, "S-77");
    RunFor(0.9);
    EXPECT_EQ(Loads(0), 0);
    ASSERT_EQ(rig().fades.size(), 1u);
    EXPECT_EQ(rig().fades[0].mode, viewer::ScreenFadeMode::FadeOut);
    // The extra 2.0 s leave room for a second load to show up, had the later call gone through.
    RunFor(2.0);
    EXPECT_EQ(Loads(0), 1);
}

TEST_F(ViewMasterTest, AConnectedClientIsDisconnectedFiveSecondsAfterTheRecordNamesNoRoom) {
    SaveRecord("dev-slug", "dev-code");
    Open(1);
    rooms->PutInRoom("somewhere");
    // The times are chosen around the 5 s limit. After 4.0 s one frame names a room; 4.5 s later
    // the client is still connected, though 8.5 s have passed in all. Another 0.7 s makes 5.2 s
    // since the restart, and it is disconnected.
    RunFor(4.0);
    // This is the record the master itself reads, so changing its room here takes effect in the
    // next frame.
    auto record = master()->GetDeviceIdentifier();
    ASSERT_TRUE(record);
    // A frame that names a room starts the 5 s again.
    record->ziview = "somewhere";
    Frame();
    record->ziview.clear();
    RunFor(4.5);
    EXPECT_TRUE(rooms->isConnected);
    RunFor(0.7);
    EXPECT_FALSE(rooms->isConnected);
}

}  // namespace
}  // namespace stdltest
