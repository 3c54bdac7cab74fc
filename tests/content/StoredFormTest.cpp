// The JSON form of the records: the device record's backup and the standalone
// viewer's copy of its last experience.
#include "content/StoredForm.h"

#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "content/VRE.h"
#include "engine/Debug.h"
#include "platform/JsonText.h"

using namespace content;

namespace {

// Parses the experience fixture into a fresh record. Its modified date is text that doesn't parse
// and logs a warning, which the scoped capture takes in while the function runs.
VRE FixtureVre() {
    engine::ScopedLogCapture quiet;
    VRE vre;
    vre.ParseJSON(contenttest::Fixture("experience.json"));
    return vre;
}

// Through text and back, as a backup file would go.
VRE ThroughText(const VRE& vre) {
    // Dump and Parse give optionals and FromJson a bool with a message. The checks are EXPECT
    // because gtest's ASSERT macros return without a value and so can't stand in a function that
    // returns a VRE.
    auto text = platform::JsonText::Dump(vre.ToJson());
    EXPECT_TRUE(text.has_value());
    auto json = platform::JsonText::Parse(*text, platform::JsonDuplicateKeys::KeepFirst);
    EXPECT_TRUE(json.has_value());
    VRE back;
    std::string error;
    EXPECT_TRUE(back.FromJson(*json, error)) << error;
    return back;
}

}  // namespace

TEST(StoredFormTest, ExperienceRoundTripsThroughText) {
    VRE vre = FixtureVre();
    vre.isLoaded = true;
    vre.hasViewed = true;
    vre.isShowcase = true;
    // 2.0016 has no exact binary form, so the round trip shows that the text carries enough digits
    // to read back as the same float.
    vre.loadProgress = 2.0016f;
    // A new record's status is "", so an absent status comes back absent only if it is written as
    // null. With its key left out, the default "" would return.
    vre.status.reset();
    (*(*vre.sgs)[0]->fprs)[0]->hasLoaded = true;
    (*(*vre.sgs)[0]->fprs)[1]->fprTextspots = MakeArray<FPRv2_TextHotspot>();  // empty, not absent
    (*(*vre.sgs)[0]->fprs)[1]->cubemap = "";

    VRE back = ThroughText(vre);
    // Comparing the JSON forms covers each persisted field at once, but it can't notice a field
    // that ToJson leaves out. The checks below therefore look at the records themselves.
    EXPECT_EQ(back.ToJson(), vre.ToJson());
    EXPECT_FALSE(back.status.has_value());
    EXPECT_EQ(back.dateCreated, vre.dateCreated);
    EXPECT_EQ(back.company->dateModified, vre.company->dateModified);
    // The fixture's modified date didn't parse, so the record holds MinDateTime, and that value
    // has to survive being written as text.
    EXPECT_EQ(back.dateModified, MinDateTime());
    const FPRV2& b = *(*back.sgs)[0]->fprs->at(1);
    ASSERT_NE(b.fprTextspots, nullptr);
    EXPECT_TRUE(b.fprTextspots->empty());
    // A null array and an empty one are different states: the text spots set to empty above come
    // back empty, while the image spots stay null.
    EXPECT_EQ(b.fprImagespots, nullptr);
    EXPECT_EQ(b.cubemap, "");
    EXPECT_FALSE((*(*back.sgs)[0]->fprs->at(0)->fprAudspots)[1].label.has_value());

    // The renders of a group hold the group's very array again.
    const SceneGroup& lobby = *(*back.sgs)[0];
    ASSERT_NE(lobby.fprAdjData, nullptr);
    // Pointers are compared, not contents. Equal copies would fail here, because an edit through
    // one render would then no longer reach the others.
    for (const auto& render : *lobby.fprs) EXPECT_EQ(render->fprAdjData, lobby.fprAdjData);
}

TEST(StoredFormTest, KeysAreThePersistedFieldNames) {
    VRE vre = FixtureVre();
    // Each of these gets a value other than its default, so the checks after the round trip can
    // tell a field that was not stored from one that was.
    vre.sgIdx = 1;
    vre.thumbLoaded = true;
    vre.logoLoaded = true;
    (*vre.sgs)[0]->fprIdx = 1;
    (*vre.sgs)[0]->localFprIdx = 1;
    (*(*vre.sgs)[0]->fprs)[0]->previewThumb = engine::Texture::Solid(2, 2, 1, 2, 3);
    OrderedJson json = vre.ToJson();

    for (const char* key : {"id", "slug", "status", "fprs", "sgs", "company", "fprHsData", "floorplans_hs",
                            "haLogInterval", "loadProgress", "logoSlug"}) {
        EXPECT_TRUE(json.contains(key)) << key;
    }
    for (const char* key : {"fprIdx", "sgIdx", "thumbLoaded", "logoLoaded"}) EXPECT_FALSE(json.contains(key)) << key;
    // OrderedJson keeps keys in the order they were added, so the first key is the first field
    // written, not the first by alphabet.
    EXPECT_EQ(json.begin().key(), "id");  // field order
    // A null array is still written, as a null under its key, rather than being left out.
    EXPECT_TRUE(json["fprs"].is_null());

    const OrderedJson& group = json["sgs"][0];
    EXPECT_FALSE(group.contains("fprIdx"));
    EXPECT_FALSE(group.contains("localFprIdx"));
    const OrderedJson& render = group["fprs"][0];
    EXPECT_FALSE(render.contains("previewThumb"));
    EXPECT_EQ(render["ll_signed_url"], "https://cdn.test/a/L-right.jpg");
    // The enum is stored as its number, so renumbering its values would change what existing
    // backups mean.
    EXPECT_EQ(render["bundleType"], 0);
    EXPECT_EQ(render["fprAudspots"][1]["label"], nullptr);
    // An unset date is written as the first instant of year 1, with six fraction digits, and not
    // as null.
    EXPECT_EQ(json["dateModified"], "0001-01-01T00:00:00.000000Z");

    VRE back = ThroughText(vre);
    // The values set above are gone: state that isn't stored starts again from its defaults after
    // a read.
    EXPECT_EQ(back.sgIdx, 0);
    EXPECT_FALSE(back.thumbLoaded || back.logoLoaded);
    EXPECT_EQ((*back.sgs)[0]->fprIdx, 0);
    EXPECT_EQ((*back.sgs)[0]->localFprIdx, 0);
    EXPECT_EQ((*(*back.sgs)[0]->fprs)[0]->previewThumb, nullptr);
}

TEST(StoredFormTest, MissingKeysKeepDefaultsAndBadDocumentsFail) {
    VRE sparse;
    std::string error;
    // Null is accepted for an array and gives a null pointer, unlike the wrong kinds in the table
    // below, which fail the whole read.
    ASSERT_TRUE(sparse.FromJson(Json::parse(R"({"slug": "s", "sgs": null})"), error)) << error;
    EXPECT_EQ(sparse.slug, "s");
    EXPECT_EQ(sparse.haLogInterval, 4.0f);
    EXPECT_TRUE(sparse.enableHSTrans);
    EXPECT_EQ(sparse.status, "");
    EXPECT_EQ(sparse.sgs, nullptr);

    struct Row {
        const char* what;
        const char* json;
    };
    // The number rows guard against silent narrowing: 1.5 would be cut to 1, and 4294967296 is
    // 2^32, whose low 32 bits are 0. Several rows put the fault inside a nested record, so a
    // failure there has to reach the outermost call.
    const Row rows[] = {
        {"not an object", R"([1])"},
        {"text of wrong kind", R"({"slug": 3})"},
        {"bad date", R"({"dateCreated": "yesterday"})"},
        {"whole number of wrong kind", R"({"sgs": [{"sequence": 1.5}]})"},
        {"whole number beyond 32 bits", R"({"sgs": [{"sequence": 4294967296}]})"},
        {"null render", R"({"sgs": [{"fprs": [null]}]})"},
        {"array of wrong kind", R"({"audioAssets": {}})"},
    };
    for (const Row& row : rows) {
        VRE vre;
        vre.slug = "untouched";
        // Cleared for each row, so that a message left by the row before can't satisfy the check
        // that this failure explains itself.
        error.clear();
        EXPECT_FALSE(vre.FromJson(Json::parse(row.json), error)) << row.what;
        EXPECT_FALSE(error.empty()) << row.what;
        EXPECT_EQ(vre.slug, "untouched") << row.what;
    }
}
