// The lobby's hand-over: intents, live-session texts and presenter moves are
// recorded in the cross-scene state, and the viewer scene loads behind a fade.
#include <gtest/gtest.h>

#include "StandaloneFixture.h"

namespace stdltest {
namespace {

// Each test starts in scene 0, and Loads(1) counts the loads of scene 1, the viewer that the
// loader is expected to bring up.
class LoaderTest : public StandaloneTest {
protected:
    void SetUp() override {
        AddStubScenes();
        Open(0);
    }
};

// The expected code and name are compared only in rows where loads is true. An empty name there
// means that the preference was written as an empty string, which differs from its being absent.
struct LsCase {
    const char* text;
    bool loads;
    const char* code;
    const char* name;
};

// Only "&name=" and the whole run ".,:;" separate, so "A.B,C:D;E" stays one code. Empty pieces are
// dropped: "&name=Jo" leaves "Jo" as the code, and "&name=" leaves nothing to join. Of three
// pieces, as in "A&name=B.,:;C", the third is ignored.
TEST_F(LoaderTest, LiveSessionTextsSplitAtTheWholeSeparatorsOnly) {
    const LsCase cases[] = {
        {"ABC", true, "ABC", ""},
        {"ABC&name=Jo Ann", true, "ABC", "Jo Ann"},
        {"ABC.,:;Jo", true, "ABC", "Jo"},
        {"A.B,C:D;E", true, "A.B,C:D;E", ""},
        {"&name=Jo", true, "Jo", ""},
        {"&name=", false, "", ""},
        {".,:;", false, "", ""},
        {"ABC&name=", true, "ABC", ""},
        {"A&name=B.,:;C", true, "A", "B"},
        // A name from a link is stored without control characters.
        {"ABC&name=Jo\x01\tX", true, "ABC", "JoX"},
    };
    for (const LsCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The cases share one fixture, so static state, preferences, events and load counts are
        // cleared for each. Otherwise the counts below would include earlier rows.
        Utils::ResetForTests();
        prefs->DeleteAll();
        tracker->messages.clear();
        counter->loads.clear();
        Open(0);
        loader()->OnSchemeIntentReceive_LSCode(c.text);
        // Long enough for the first wait of about 1 s and the 1 s fade that precede the load.
        RunFor(2.5);
        // The text is tracked even when it holds no code; the rejected rows pass through these
        // checks too.
        const auto events = tracker->Named(std::string("LS:") + c.text);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].properties["category"], "Deeplink");
        EXPECT_EQ(events[0].properties["label"], "scheme");
        EXPECT_EQ(events[0].properties["value"], 0);
        EXPECT_EQ(Loads(1), c.loads ? 1 : 0);
        if (!c.loads) {
            EXPECT_EQ(Utils::lsSessionCode, "");
            EXPECT_EQ(Pref(Utils::kLsNameKey), "<absent>");
            continue;
        }
        EXPECT_EQ(Utils::startupState, Startup::DeeplinkLiveStream);
        EXPECT_EQ(Utils::lsSessionCode, c.code);
        EXPECT_EQ(Pref(Utils::kLsSessionCodeKey), c.code);
        EXPECT_EQ(Pref(Utils::kLsNameKey), c.name);
    }
}

TEST_F(LoaderTest, DisplayNamesFromLinksAreCappedAtACharacterBoundary) {
    EXPECT_EQ(Utils::CleanDisplayName(std::string(100, 'x')), std::string(64, 'x'));
    // 63 ASCII bytes and a two-byte letter would pass the cap: the letter goes whole.
    EXPECT_EQ(Utils::CleanDisplayName(std::string(63, 'a') + "\xC3\xA9"), std::string(63, 'a'));
    EXPECT_EQ(Utils::CleanDisplayName("J\xC3\xB6rg"), "J\xC3\xB6rg");
    // A broken UTF-8 sequence empties the whole name; the readable part "bad " is not kept.
    EXPECT_EQ(Utils::CleanDisplayName("bad \xC3"), "");
    EXPECT_EQ(Utils::CleanDisplayName("<b>Jo</b>"), "<b>Jo</b>");  // shown as plain text, never as markup
}

TEST_F(LoaderTest, AnExperienceIntentRecordsTheSlugFadesOutAndLoadsTheViewer) {
    // An experience text is not split at "&": it arrives in vreSlug exactly as given.
    loader()->OnHttpIntentReceive_VreSlug("demo harbour&skip_bind=1");
    const auto events = tracker->Named("demo harbour&skip_bind=1");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].properties["label"], "http");
    EXPECT_EQ(events[0].properties["category"], "Deeplink");

    RunFor(0.9);
    EXPECT_EQ(Utils::vreSlug, "");  // the first wait comes before the record
    // At 1.1 s the record is made and the fade has begun. The load follows once the fade's second
    // is over, so it is absent here and present at 2.1 s.
    RunFor(0.2);
    EXPECT_EQ(Utils::vreSlug, "demo harbour&skip_bind=1");
    EXPECT_EQ(Utils::startupState, Startup::DeeplinkVre);
    ASSERT_EQ(rig().fades.size(), 1u);
    EXPECT_EQ(rig().fades[0].mode, viewer::ScreenFadeMode::FadeOut);
    EXPECT_FLOAT_EQ(rig().fades[0].seconds, 1.0f);
    EXPECT_EQ(Loads(1), 0);
    RunFor(1.0);
    EXPECT_EQ(Loads(1), 1);
    EXPECT_EQ(engine.activeSceneName(), "StandaloneViewer");
}

TEST_F(LoaderTest, ANewRequestDuringATransitionReplacesIt) {
    loader()->OnSchemeIntentReceive_VreSlug("first");
    RunFor(0.5);
    loader()->OnSchemeIntentReceive_LSCode("CODE9&name=Ann");
    // The second request is 0.8 s old when the third arrives, still inside its own first wait. The
    // first would have recorded its slug at 1.0 s had it not been replaced at 0.5 s.
    RunFor(0.8);
    loader()->OnSchemeIntentReceive_VreSlug("second");
    RunFor(3.0);
    EXPECT_EQ(Loads(1), 1);
    EXPECT_EQ(Utils::vreSlug, "second");
    EXPECT_EQ(Utils::startupState, Startup::DeeplinkVre);
    // The live-session request was replaced before it recorded anything.
    EXPECT_EQ(Utils::lsSessionCode, "");
    EXPECT_EQ(Pref(Utils::kLsNameKey), "<absent>");
}

TEST_F(LoaderTest, WithoutDeeplinksOnlyTheAppsOwnRequestsAct) {
    Utils::allowDeeplinks = false;
    loader()->OnHttpIntentReceive_VreSlug("a");
    loader()->OnSchemeIntentReceive_VreSlug("b");
    loader()->OnHttpIntentReceive_LSCode("C1");
    loader()->OnSchemeIntentReceive_LSCode("C2&name=N");
    // Three seconds is longer than a whole transition, so the missing load is a refusal and not
    // just a late one.
    RunFor(3.0);
    EXPECT_TRUE(tracker->messages.empty());
    EXPECT_EQ(Loads(1), 0);
    EXPECT_EQ(Utils::vreSlug, "");
    EXPECT_EQ(Utils::lsSessionCode, "");

    loader()->OnCollabIntentReceive("vre-x", "fpr-y");
    RunFor(2.5);
    EXPECT_EQ(Loads(1), 1);
    EXPECT_EQ(Utils::startupState, Startup::Collab);
    EXPECT_EQ(Utils::collabVRESlug, "vre-x");
    EXPECT_EQ(Utils::collabFPRSlug, "fpr-y");

    // The collab request has moved on to the viewer, so scene 0 is opened again to get a loader.
    // The load count is not cleared, which is why 2 is expected next.
    Open(0);
    loader()->OnLSIntentReceive("C3", "Room-Three");
    RunFor(1.5);
    EXPECT_EQ(Loads(1), 2);
    EXPECT_EQ(Utils::startupState, Startup::Livestream);
    EXPECT_EQ(Utils::lsSessionCode, "C3");
    EXPECT_TRUE(tracker->messages.empty());
}

TEST_F(LoaderTest, ALiveSessionFromTheLobbyConnectsOnlyWhenNotInARoom) {
    for (const bool inRoom : {false, true}) {
        SCOPED_TRACE(inRoom);
        rooms->calls.clear();
        rooms->isInRoom = inRoom;
        rooms->isConnected = inRoom;
        Open(0);
        loader()->OnLSIntentReceive("C4", "Room-Four");
        // No first wait: the fade starts at once and the load follows 1 s later.
        ASSERT_FALSE(rig().fades.empty());
        RunFor(1.1);
        bool connected = false;
        // rfind with position 0 tests for the prefix "Connect", whatever follows it in the
        // recorded call.
        for (const auto& call : rooms->calls) connected = connected || call.rfind("Connect", 0) == 0;
        EXPECT_EQ(connected, !inRoom);
        // The queued name belongs to a shared instance that outlives the pass, so it is cleared
        // afterwards to keep it out of the next one.
        EXPECT_EQ(collab::VRCollabNetworkManager::instance().queuedRoomName, inRoom ? "" : "Room-Four");
        collab::VRCollabNetworkManager::instance().queuedRoomName.clear();
    }
}

}  // namespace
}  // namespace stdltest
