/*
 * Checks how a device record takes in the service's JSON. The first tests call the applies
 * directly on a parsed document and compare fields that are absent, null, mistyped or valid, since
 * each case may keep, reset or replace the old value. The later ones go through the worker: a
 * parse starts an operation, the worker reads the text, and the invoke pump applies the result to
 * the record in a later frame. There the tests follow the operation's outcome (applied, superseded
 * or failed), which must be reached even when the pump or the record is gone.
 */
#include "binding/BindingDeviceIdentifier.h"

#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "binding/ParseOperation.h"
#include "content/InvokePump.h"

namespace bindingtest {
namespace {

using binding::ApplyContext;
using binding::BindingDeviceIdentifier;
using binding::ParseOperation;

// Each field set here starts with a value that is neither empty nor zero, so a test can tell a
// kept value from a reset one.
std::shared_ptr<BindingDeviceIdentifier> RecordWithSession() {
    auto r = std::make_shared<BindingDeviceIdentifier>();
    r->ziview = "r0";
    r->session_code = "c0";
    r->session_mode = "m0";
    r->lowBatteryThres = 0.5f;
    r->ls_display_name = "old name";
    r->ziview_api_key = "k0";
    r->updateNotifOpt = "opt0";
    return r;
}

// One document with the room, code and mode expected from each of the two applies. Both start from
// r0, c0 and m0, so those values in a row mean the field was left alone.
struct SessionRow {
    const char* name;
    const char* document;
    // expected after the full apply, then after the live-session apply
    const char* fullRoom;
    const char* fullCode;
    const char* fullMode;
    const char* liveRoom;
    const char* liveCode;
    const char* liveMode;
};

// The two applies read "livestream_session" differently, and the difference shows.
TEST(BindingDeviceIdentifierApply, LiveSessionKeysInBothApplies) {
    // An absent session leaves all three fields alone in the full apply, but clears room and code
    // in the live one. Null clears room and code in both. Where a null or modeless session meets
    // the full apply, the mode falls back to "collaborate", while the live apply keeps m0. A
    // session holding only a mode changes only the mode: r0 and c0 stay in both.
    const SessionRow rows[] = {
        {"absent", R"({})", "r0", "c0", "m0", "", "", "m0"},
        {"null", R"({"livestream_session": null})", "", "", "collaborate", "", "", "m0"},
        {"without mode", R"({"livestream_session": {"session_room_id": "r1", "session_code": "c1"}})", "r1", "c1",
         "collaborate", "r1", "c1", "m0"},
        {"with mode", R"({"livestream_session": {"session_room_id": "r1", "session_code": "c1", "mode": "kiosk"}})",
         "r1", "c1", "kiosk", "r1", "c1", "kiosk"},
        {"only mode", R"({"livestream_session": {"mode": "kiosk"}})", "r0", "c0", "kiosk", "r0", "c0", "kiosk"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto doc = Json::parse(row.document);

        // Each apply gets a fresh record, so the live result cannot inherit what the full apply
        // wrote.
        auto full = RecordWithSession();
        EXPECT_TRUE(full->ParseRawJSONCallback(&doc, ApplyContext{}));
        EXPECT_EQ(full->ziview, row.fullRoom);
        EXPECT_EQ(full->session_code, row.fullCode);
        EXPECT_EQ(full->session_mode, row.fullMode);

        auto live = RecordWithSession();
        live->ParseRawJSON_CollabOnlyCallback(&doc);
        EXPECT_EQ(live->ziview, row.liveRoom);
        EXPECT_EQ(live->session_code, row.liveCode);
        EXPECT_EQ(live->session_mode, row.liveMode);

        // Keys absent from every row: both applies reset these.
        for (const auto& r : {full, live}) {
            EXPECT_EQ(r->lowBatteryThres, 0.0f);
            EXPECT_EQ(r->ls_display_name, "");
            // The API key is the exception: when absent it stays k0 in both applies.
            EXPECT_EQ(r->ziview_api_key, "k0");
        }
        EXPECT_EQ(full->updateNotifOpt, "opt0");
    }
}

// A document and the check to run on the record after the full apply. Rows look only at the fields
// their document concerns.
struct ScalarRow {
    const char* name;
    const char* document;
    std::function<void(const BindingDeviceIdentifier&)> check;
};

TEST(BindingDeviceIdentifierApply, ScalarKeysOfTheFullApply) {
    // Captures from before the first apply, because the warnings of all rows are counted together
    // at the end.
    engine::ScopedLogCapture log;
    const ScalarRow rows[] = {
        {"unset api key keeps the key", R"({"ziview_api_key": "unset"})",
         [](const auto& r) { EXPECT_EQ(r.ziview_api_key, "k0"); }},
        {"api key", R"({"ziview_api_key": "k2"})", [](const auto& r) { EXPECT_EQ(r.ziview_api_key, "k2"); }},
        {"null owner is nobody", R"({"owner": null})", [](const auto& r) { EXPECT_EQ(r.owner, ""); }},
        {"a number in a text field", R"({"name": 42, "model": 2.5, "viewer_type": true})",
         [](const auto& r) {
             // Scalars are turned into their text, so 42 becomes "42" and true becomes "true". The
             // reverse does not hold: the text "0.3" in the threshold below gives 0, not 0.3.
             EXPECT_EQ(r.name, "42");
             EXPECT_EQ(r.model, "2.5");
             EXPECT_EQ(r.viewer_type, "true");
         }},
        {"an array or object in a text field is no text",
         R"({"name": [1, [2]], "model": {"a": "b"}, "owner": [], "slug": {}})",
         [](const auto& r) {
             EXPECT_EQ(r.name, "");
             EXPECT_EQ(r.model, "");
             EXPECT_EQ(r.owner, "");
             EXPECT_EQ(r.slug, "");
         }},
        {"text in a number field", R"({"low_battery_threshold": "0.3"})",
         [](const auto& r) { EXPECT_EQ(r.lowBatteryThres, 0.0f); }},
        {"threshold", R"({"low_battery_threshold": 0.25})", [](const auto& r) { EXPECT_EQ(r.lowBatteryThres, 0.25f); }},
        {"display name", R"({"livestream_session_display_name": "Show"})",
         [](const auto& r) { EXPECT_EQ(r.ls_display_name, "Show"); }},
        {"expiry", R"({"expiry": "2026-01-01T00:10:00Z"})",
         [](const auto& r) {
             // A failed ASSERT leaves only this lambda; the loop still goes on to the next row.
             ASSERT_TRUE(r.expiry);
             EXPECT_EQ(content::FormatDateTime(*r.expiry), "2026-01-01T00:10:00.000000Z");
         }},
        {"expiry without zone is UTC", R"({"expiry": "2026-01-01T00:10:00"})",
         [](const auto& r) {
             ASSERT_TRUE(r.expiry);
             EXPECT_EQ(content::FormatDateTime(*r.expiry), "2026-01-01T00:10:00.000000Z");
         }},
        {"bad expiry", R"({"expiry": "soon"})", [](const auto& r) { EXPECT_FALSE(r.expiry); }},
        {"null expiry", R"({"expiry": null})", [](const auto& r) { EXPECT_FALSE(r.expiry); }},
        {"absent notice keeps it", R"({"upgrade_required": "now"})",
         [](const auto& r) {
             // Absent and null differ for this notice: without "upgrade_available" the old opt0
             // stays, while the null in the next row empties it.
             EXPECT_EQ(r.updateNotifOpt, "opt0");
             EXPECT_EQ(r.updateNotifForce, "now");
         }},
        {"null notice clears it", R"({"upgrade_available": null})",
         [](const auto& r) { EXPECT_EQ(r.updateNotifOpt, ""); }},
        {"owner's full name", R"({"owner_full_name": "Olive"})", [](const auto& r) { EXPECT_EQ(r.owner_full_name, "Olive"); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto r = RecordWithSession();
        // An expiry is already set, so the rows with a bad or null one prove that the old date is
        // cleared, not merely that none was stored.
        r->expiry = content::ParseDateTime("2030-01-01T00:00:00Z");
        auto doc = Json::parse(row.document);
        EXPECT_TRUE(r->ParseRawJSONCallback(&doc, ApplyContext{}));
        row.check(*r);
    }
    // Exactly one warning for the whole table: only the unreadable date "soon" logs. Null dates
    // and values of the wrong type are handled silently.
    EXPECT_EQ(log.sink().Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "BindingDeviceIdentifier:ParseRawJSON: Error parsing expiry date: soon"));
}

TEST(BindingDeviceIdentifierApply, BrandedLobbyFromLobbyInfo) {
    auto r = std::make_shared<BindingDeviceIdentifier>();
    Json doc = {{"lobby_info", LobbyJson("abc", "2026-02-02")}};
    EXPECT_TRUE(r->ParseRawJSONCallback(&doc, ApplyContext{}));
    ASSERT_TRUE(r->brandedLobby);
    EXPECT_EQ(r->brandedLobby->slug, "abc_lob");
    EXPECT_EQ(r->brandedLobby->modified, "2026-02-02");
    EXPECT_EQ(r->brandedLobby->startingDir, 45.0f);
    // The faces cross as the render format crosses them.
    EXPECT_EQ(r->brandedLobby->ll_signed_url, "https://cdn.test/lobby/right-left.jpg");
    // Left and right trade places, and so do front and back, while the part after the hyphen
    // follows the field's first letter: ll takes right-left, rl takes right-right.
    EXPECT_EQ(r->brandedLobby->lr_signed_url, "https://cdn.test/lobby/left-left.jpg");
    EXPECT_EQ(r->brandedLobby->lb_signed_url, "https://cdn.test/lobby/front-left.jpg");
    EXPECT_EQ(r->brandedLobby->lf_signed_url, "https://cdn.test/lobby/back-left.jpg");
    EXPECT_EQ(r->brandedLobby->rl_signed_url, "https://cdn.test/lobby/right-right.jpg");
    EXPECT_TRUE(r->LobbyIsDirty());
}

TEST(BindingDeviceIdentifierApply, DocumentWithoutListLeavesListAndDirtyFlag) {
    auto r = std::make_shared<BindingDeviceIdentifier>();
    // A second pointer to the same list, so the later comparison is one of identity: a new list
    // with equal contents would fail it.
    auto list = r->vres;
    list->push_back(std::make_shared<content::VRE>());
    r->isDirty = false;
    Json doc = {{"slug", "s"}};
    EXPECT_TRUE(r->ParseRawJSONCallback(&doc, ApplyContext{}));
    EXPECT_EQ(r->vres, list);
    EXPECT_FALSE(r->isDirty);
}

TEST(BindingDeviceIdentifierApply, NoDocumentAppliesNothing) {
    engine::ScopedLogCapture log;
    auto r = RecordWithSession();
    EXPECT_FALSE(r->ParseRawJSONCallback(nullptr, ApplyContext{}));
    r->ParseRawJSON_CollabOnlyCallback(nullptr);
    EXPECT_EQ(r->ziview, "r0");
    // No document is not the same as an empty one: an empty object would have reset this threshold
    // to 0, and the live apply would have cleared the room.
    EXPECT_EQ(r->lowBatteryThres, 0.5f);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "ParseRawJSON_CollabOnlyCallback"));
}

TEST(BindingDeviceIdentifierApply, PairingCodeApply) {
    auto r = std::make_shared<BindingDeviceIdentifier>();
    r->shortCode = "OLD";
    // The owner is in the text on purpose: this apply takes the code and the expiry and must leave
    // the owner empty.
    r->ParseRawJSON_BindingCodeOnly(R"({"short_code": "AB12CD", "expiry": "2026-01-01T00:10:00Z", "owner": "x"})");
    EXPECT_EQ(r->shortCode, "AB12CD");
    ASSERT_TRUE(r->expiry);
    EXPECT_EQ(r->owner, "");
    ASSERT_TRUE(r->jsonObj);
    // Unreadable text drops the stored document but keeps the last good pairing code.
    r->ParseRawJSON_BindingCodeOnly("not json");
    EXPECT_EQ(r->shortCode, "AB12CD");
    EXPECT_FALSE(r->jsonObj);
}


TEST(BindingDeviceIdentifierCache, CheckLoadedCacheLooksForEveryGroupsFile) {
    testsupport::TempDir folder;
    WriteFile(folder.file("g1"), "x");
    WriteFile(folder.file("g2"), "x");
    auto r = std::make_shared<BindingDeviceIdentifier>();
    auto make = [&](std::vector<std::string> groups) {
        auto v = std::make_shared<content::VRE>();
        for (auto& g : groups) {
            auto sg = std::make_shared<content::SceneGroup>();
            sg->slug = g;
            v->sgs->push_back(sg);
        }
        // The flag starts out wrong for three of the four cases below, so the check has to change
        // it both ways: true to false for a missing file, false to true for an experience without
        // groups.
        v->isLoaded = !groups.empty();
        r->vres->push_back(v);
        return v;
    };
    auto all = make({"g1", "g2"});
    auto some = make({"g1", "g3"});
    // With no groups there is no file to miss, so this one counts as loaded.
    auto none = make({});
    // A slug that climbs out of the folder does not count as cached, though g1 itself exists
    // inside.
    auto outside = make({"../g1"});
    r->CheckLoadedCache(folder.str());
    EXPECT_TRUE(all->isLoaded);
    EXPECT_FALSE(some->isLoaded);
    EXPECT_TRUE(none->isLoaded);
    EXPECT_FALSE(outside->isLoaded);
}

// ---- the worker path ---------------------------------------------------------

class DeviceParseTest : public BindingFixture {
protected:
    // The poster hands the worker's result to the pump, which applies it during a frame. The
    // direct tests above pass an empty context because they call the apply themselves.
    ApplyContext Context() {
        ApplyContext c;
        c.post = content::InvokePump::Instance().poster();
        return c;
    }
    // Frames until the operation ends (the worker runs in real time).
    void Deliver(const std::shared_ptr<ParseOperation>& op) {
        ASSERT_TRUE(StepUntil([&] { return op->isDone(); }, 2000));
    }
};

TEST_F(DeviceParseTest, AppliesInALaterFrameOnTheMainThread) {
    auto r = std::make_shared<BindingDeviceIdentifier>();
    auto op = r->ParseRawJSON(R"({"slug": "dev-1", "vres": []})", Context());
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(r->slug, "");
    // Waits for the worker without stepping a frame, so the text has been parsed but nothing could
    // have been delivered yet.
    r->JoinParses();
    EXPECT_EQ(r->slug, "") << "the worker never touches the record";
    Deliver(op);
    EXPECT_EQ(op->outcome(), ParseOperation::Outcome::Applied);
    EXPECT_EQ(r->slug, "dev-1");
    ASSERT_TRUE(r->jsonObj);
}

TEST_F(DeviceParseTest, ANewerFullParseSupersedesOneNotYetDelivered) {
    auto r = std::make_shared<BindingDeviceIdentifier>();
    auto live = r->ParseRawJSON_CollabOnly(R"({"livestream_session": {"session_room_id": "live"}})", Context());
    auto first = r->ParseRawJSON(R"({"slug": "first"})", Context());
    auto second = r->ParseRawJSON(R"({"slug": "second"})", Context());
    // The earlier ones end at once, so nothing waits on them.
    EXPECT_EQ(live->outcome(), ParseOperation::Outcome::Superseded);
    EXPECT_EQ(first->outcome(), ParseOperation::Outcome::Superseded);
    Deliver(second);
    // Extra frames give a superseded parse the chance to arrive late; the room staying empty shows
    // that the live one was really dropped.
    Frames(3);
    EXPECT_EQ(r->slug, "second");
    EXPECT_EQ(r->ziview, "");
}

TEST_F(DeviceParseTest, ALiveSessionParseSupersedesNothing) {
    auto r = std::make_shared<BindingDeviceIdentifier>();
    auto full = r->ParseRawJSON(R"({"slug": "full"})", Context());
    auto live = r->ParseRawJSON_CollabOnly(R"({"livestream_session": {"session_room_id": "room"}})", Context());
    Deliver(full);
    Deliver(live);
    EXPECT_EQ(full->outcome(), ParseOperation::Outcome::Applied);
    EXPECT_EQ(live->outcome(), ParseOperation::Outcome::Applied);
    // Neither apply undoes the other: the live one does not touch the slug, and the full one
    // leaves the room alone because its document has no "livestream_session".
    EXPECT_EQ(r->slug, "full");
    EXPECT_EQ(r->ziview, "room");
}

TEST_F(DeviceParseTest, EveryPathEndsTheOperation) {
    // A text that is no JSON.
    auto r = std::make_shared<BindingDeviceIdentifier>();
    auto bad = r->ParseRawJSON("{not json", Context());
    Deliver(bad);
    EXPECT_EQ(bad->outcome(), ParseOperation::Outcome::Failed);

    // An experience that fails to parse ends the apply half-way.
    auto failing = r->ParseRawJSON(R"({"slug": "s", "vres": [{"slug": "v", "audio_assets": [{"slug": "a"}]}]})", Context());
    Deliver(failing);
    EXPECT_EQ(failing->outcome(), ParseOperation::Outcome::Failed);
    // The slug is applied before the experiences, so it stays although the operation failed; the
    // experience that broke off is not added to the list.
    EXPECT_EQ(r->slug, "s");
    EXPECT_TRUE(r->vres->empty());

    // The pump goes with its scene before it delivers.
    auto dropped = r->ParseRawJSON(R"({"slug": "late"})", Context());
    // Joining first makes sure the worker has finished, so that only the delivery is outstanding
    // when the pump is destroyed. No frame is stepped afterwards: destroying the pump must itself
    // end the operation.
    r->JoinParses();
    engine->DestroyImmediate(content::InvokePump::Instance().gameObject());
    EXPECT_EQ(dropped->outcome(), ParseOperation::Outcome::Superseded);

    // The record goes before its document is delivered.
    auto orphan = std::make_shared<BindingDeviceIdentifier>();
    // The context asks for the pump's instance again, since the previous one was destroyed above,
    // and the delivery below depends on it.
    auto gone = orphan->ParseRawJSON(R"({"slug": "x"})", Context());
    orphan->JoinParses();
    // Lets go of the test's only reference. The pending operation must not need the record to
    // finish, and ends as superseded because there is nothing left to apply to.
    orphan.reset();
    Deliver(gone);
    EXPECT_EQ(gone->outcome(), ParseOperation::Outcome::Superseded);
}

}  // namespace
}  // namespace bindingtest
