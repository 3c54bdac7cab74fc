// Experience operations: lookups, cursors, comparisons and the copies the list
// merge makes; also the parse rules the fixture does not show.
#include "content/VRE.h"

#include <gtest/gtest.h>

#include "engine/Debug.h"

using namespace content;
using engine::LogLevel;

namespace {

// Strict JSON text only: malformed text makes Json::parse throw here, before ParseJSON sees
// anything.
Json J(const char* text) { return Json::parse(text); }

// Parses into a freshly built object, so whatever the text leaves out keeps its construction
// default.
VRE Parsed(const char* json) {
    VRE vre;
    vre.ParseJSON(J(json));
    return vre;
}

// Groups of renders named g<i> and r<i>_<j>, with a face and a thumbnail each.
VRE WithGroups(std::initializer_list<int> renderCounts) {
    VRE vre;
    int g = 0;
    for (int count : renderCounts) {
        auto group = std::make_shared<SceneGroup>();
        group->slug = "g" + std::to_string(g);
        // The list is made before the loop, so a count of 0 gives a group with an empty list
        // rather than a null one. ProgressCountsAndThumbnail needs that case.
        group->fprs = MakeArray<std::shared_ptr<FPRV2>>();
        for (int j = 0; j < count; ++j) {
            // Each slot gets its own render object. Groups and renders are held by shared
            // pointers, so reusing one would let a write to one slot, or to a second VRE, show up
            // in another and make the copy tests pass by accident.
            auto render = std::make_shared<FPRV2>();
            render->slug = "r" + std::to_string(g) + "_" + std::to_string(j);
            render->ll_signed_url = "ll";
            render->thumbnail_url = "thumb";
            group->fprs->push_back(render);
        }
        // The constructor already supplies an empty, non-null sgs, as ConstructionDefaults checks,
        // so nothing is allocated here.
        vre.sgs->push_back(group);
        ++g;
    }
    return vre;
}

// Follows the pointers without any check, so both indices must exist. It returns the stored render
// itself, and a write through the reference changes the VRE.
FPRV2& RenderOf(VRE& vre, std::size_t g, std::size_t j) { return *(*(*vre.sgs)[g]->fprs)[j]; }

}  // namespace

TEST(VRETest, ConstructionDefaults) {
    VRE vre;
    EXPECT_EQ(vre.id, -1.0f);
    EXPECT_EQ(vre.haLogInterval, 4.0f);
    EXPECT_TRUE(vre.enableHSTrans);
    EXPECT_TRUE(vre.showMarkup);
    EXPECT_EQ(vre.status, "");
    ASSERT_NE(vre.sgs, nullptr);
    EXPECT_TRUE(vre.sgs->empty());
    EXPECT_EQ(vre.company, nullptr);
    EXPECT_EQ(vre.dateCreated, MinDateTime());
}

TEST(VRETest, IsPublishedTable) {
    struct Row {
        OptText status;
        bool published;
    };
    // An empty status counts as published but an absent one does not, so the two must stay
    // distinct. The match is case-sensitive: "Published" fails.
    const Row rows[] = {{"published", true}, {"", true}, {std::nullopt, false}, {"draft", false}, {"Published", false}};
    for (const Row& row : rows) {
        VRE vre;
        vre.status = row.status;
        EXPECT_EQ(vre.isPublished(), row.published) << row.status.value_or("(absent)");
    }
}

TEST(VRETest, EqualsAndCompanyEqualsTable) {
    // Makes a new Company on each call. The row with "c" on both sides therefore holds two
    // separate objects, and its match shows that the modified text is compared and not the
    // pointer.
    auto company = [](const char* modified) {
        auto c = std::make_shared<Company>();
        c->modified = modified;
        return c;
    };
    struct Row {
        const char* modifiedA;
        std::shared_ptr<Company> companyA;
        const char* modifiedB;
        std::shared_ptr<Company> companyB;
        bool equal;
        bool companyEqual;
    };
    // Two missing companies are equal and one missing company is a difference. The last row
    // separates the methods: "m" against "n" makes Equals false, while CompanyEquals looks at the
    // companies alone and stays true.
    const Row rows[] = {
        {"m", nullptr, "m", nullptr, true, true},
        {"m", company("c"), "m", nullptr, false, false},
        {"m", nullptr, "m", company("c"), false, false},
        {"m", company("c"), "m", company("c"), true, true},
        {"m", company("c"), "m", company("d"), false, false},
        {"m", nullptr, "n", nullptr, false, true},
    };
    for (const Row& row : rows) {
        VRE a;
        a.modified = row.modifiedA;
        a.company = row.companyA;
        VRE b;
        b.modified = row.modifiedB;
        b.company = row.companyB;
        EXPECT_EQ(a.Equals(&b), row.equal) << row.modifiedA << "/" << row.modifiedB;
        EXPECT_EQ(a.CompanyEquals(b.company.get()), row.companyEqual) << row.modifiedA << "/" << row.modifiedB;
    }
    VRE a;
    EXPECT_FALSE(a.Equals(nullptr));
}

TEST(VRETest, FirstSGEquals) {
    // The two differ in shape, two groups of one render against one group of two, yet both begin
    // with "g0". The match therefore rests on the first group's slug and not on any count.
    VRE a = WithGroups({1, 1});
    VRE b = WithGroups({2});
    VRE empty;
    EXPECT_TRUE(a.FirstSGEquals(&b));
    (*b.sgs)[0]->slug = "other";
    EXPECT_FALSE(a.FirstSGEquals(&b));
    EXPECT_FALSE(a.FirstSGEquals(&empty));
    // With no first group there is nothing to match, so an empty object does not even equal itself
    // here.
    EXPECT_FALSE(empty.FirstSGEquals(&empty));
    EXPECT_FALSE(a.FirstSGEquals(nullptr));
}

TEST(VRETest, GroupCursorTable) {
    engine::ScopedLogCapture log;
    // With three groups the cursor starts at 0, so stepping back wraps to 2 and stepping forward
    // from 2 wraps to 0.
    VRE vre = WithGroups({1, 1, 1});
    vre.PrevSGIdx();
    EXPECT_EQ(vre.SgIdx(), 2);
    vre.NextSGIdx();
    EXPECT_EQ(vre.SgIdx(), 0);
    vre.NextSGIdx();
    EXPECT_EQ(vre.SgIdx(), 1);
    vre.SetSGIdx(2);
    EXPECT_EQ(vre.SgIdx(), 2);
    // SetSGIdx does not wrap as the steps do. Both values just outside 0 to 2 are refused, the
    // cursor stays at 2, and each refusal logs one warning, which makes the two counted below.
    for (int bad : {-1, 3}) {
        vre.SetSGIdx(bad);
        EXPECT_EQ(vre.SgIdx(), 2);
    }
    EXPECT_EQ(log->Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "VRE:SetSGIdx: index out of range"));

    // With no groups, or no list at all, there is no index to wrap to; a step must leave the
    // cursor at 0 and not divide by a zero count or follow a null pointer.
    VRE empty;
    empty.PrevSGIdx();
    empty.NextSGIdx();
    EXPECT_EQ(empty.SgIdx(), 0);
    empty.sgs.reset();
    empty.NextSGIdx();
    EXPECT_EQ(empty.SgIdx(), 0);
}

TEST(VRETest, CurrentGroupAndRender) {
    VRE vre = WithGroups({2, 3});
    (*vre.sgs)[0]->fprIdx = 1;
    vre.sgIdx = 2;  // past the groups
    // GetCurSG only reports: it answers null for the stale cursor and leaves it at 2. This has to
    // be checked before GetCurFPR, which changes the cursor.
    EXPECT_EQ(vre.GetCurSG(), nullptr);
    EXPECT_EQ(vre.SgIdx(), 2);
    // GetCurFPR repairs the cursor: 2 is outside the two groups, so it goes back to 0. The render
    // then comes from that group's own fprIdx of 1, giving "r0_1".
    auto render = vre.GetCurFPR();
    EXPECT_EQ(vre.SgIdx(), 0);
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->slug, "r0_1");
    EXPECT_EQ(vre.GetCurSG(), (*vre.sgs)[0]);

    (*vre.sgs)[0]->fprIdx = 5;  // cursor outside its group
    EXPECT_EQ(vre.GetCurFPR(), nullptr);

    VRE none;
    EXPECT_EQ(none.GetCurFPR(), nullptr);
    EXPECT_EQ(none.GetCurSG(), nullptr);
    // Must return quietly when there is no current group whose indices could be matched.
    none.MatchLocalSGFPR();
    none.sgs.reset();
    EXPECT_EQ(none.GetCurFPR(), nullptr);
    EXPECT_EQ(none.GetCurSG(), nullptr);

    // Group 1 holds three renders, so a local index of 2 is valid. MatchLocalSGFPR copies it to
    // fprIdx, the index GetCurFPR reads, and the current render becomes "r1_2".
    vre.sgIdx = 1;
    (*vre.sgs)[1]->localFprIdx = 2;
    vre.MatchLocalSGFPR();
    EXPECT_EQ((*vre.sgs)[1]->fprIdx, 2);
    EXPECT_EQ(vre.GetCurFPR()->slug, "r1_2");
}

TEST(VRETest, LookupsBySlugTakeTheFirstExactMatch) {
    VRE vre = WithGroups({2, 2});
    (*vre.sgs)[1]->slug = "g0";
    // Now both groups are called "g0" and two renders are called "r0_1", so each lookup has a
    // duplicate to pass over.
    RenderOf(vre, 1, 0).slug = "r0_1";
    EXPECT_EQ(vre.GetSG("g0"), (*vre.sgs)[0]);
    EXPECT_EQ(vre.GetSG("G0"), nullptr);
    // Compares addresses, because the slugs of the two duplicates are the same and would not show
    // which one was found.
    EXPECT_EQ(vre.GetFPRWithSlug("r0_1").get(), &RenderOf(vre, 0, 1));
    EXPECT_EQ(vre.GetFPRWithSlug("r1_1").get(), &RenderOf(vre, 1, 1));
    EXPECT_EQ(vre.GetFPRWithSlug("nope"), nullptr);
}

TEST(VRETest, ProgressCountsAndThumbnail) {
    VRE vre = WithGroups({2, 2});
    // loadProgress is a sum over renders, not a fraction: 1.0008 over four renders is about 0.25.
    // A sum of 9 would give 2.25 and is capped at 1.
    vre.loadProgress = 1.0008f;
    EXPECT_FLOAT_EQ(vre.DownloadProgress(), 1.0008f / 4);
    vre.loadProgress = 9;
    EXPECT_EQ(vre.DownloadProgress(), 1.0f);
    EXPECT_EQ(vre.GetFprCount(), 4);
    // The version is appended to the slug with no separator, so "r0_0" with version 3 reads
    // "r0_03".
    RenderOf(vre, 0, 0).assetVer = 3;
    EXPECT_EQ(vre.GetThumbnailSlug(), "r0_03");

    // No render at all: progress 0 (never NaN), thumbnail "NA".
    VRE empty;
    empty.loadProgress = 1;
    EXPECT_EQ(empty.DownloadProgress(), 0.0f);
    EXPECT_EQ(empty.GetThumbnailSlug(), "NA");
    // A group without renders also gives a divisor of zero, though the group list itself is not
    // empty.
    VRE hollow = WithGroups({0});
    EXPECT_EQ(hollow.DownloadProgress(), 0.0f);
    EXPECT_EQ(hollow.GetThumbnailSlug(), "NA");
    empty.sgs.reset();
    EXPECT_EQ(empty.DownloadProgress(), 0.0f);
    EXPECT_EQ(empty.GetFprCount(), 0);
}

TEST(VRETest, FaceAddressCheckAndVideo) {
    VRE vre = WithGroups({1, 2});
    EXPECT_TRUE(vre.CheckFPRsURLValid());
    // The last render of the last group is spoiled, so a check that stopped at the first group or
    // render would miss it. Each address is then broken alone, the other being restored first.
    RenderOf(vre, 1, 1).thumbnail_url.clear();
    EXPECT_FALSE(vre.CheckFPRsURLValid());
    RenderOf(vre, 1, 1).thumbnail_url = "t";
    RenderOf(vre, 0, 0).ll_signed_url.clear();
    EXPECT_FALSE(vre.CheckFPRsURLValid());

    using BT = FPRV2::BUNDLE_TYPE;
    struct Row {
        const char* ab;
        BT type;
        bool video;
    };
    // A video type counts only together with a non-empty ab_url, as the last row shows. The rows
    // expecting false also show that the untouched renders do not count as video.
    const Row rows[] = {{"u", BT::VID_MONO360, true}, {"u", BT::VID_180x180_3DH, true}, {"u", BT::VID_3DV, true},
                        {"u", BT::GEO_3D, false},     {"u", BT::NA, false},              {"", BT::VID_3DV, false}};
    for (const Row& row : rows) {
        RenderOf(vre, 1, 0).ab_url = row.ab;
        RenderOf(vre, 1, 0).bundleType = row.type;
        EXPECT_EQ(vre.ContainsVideo(), row.video) << row.ab << static_cast<int>(row.type);
    }
}

TEST(VRETest, AssetStems) {
    VRE vre;
    // The first asset keeps its default version and gets no suffix. A whole version prints without
    // decimals, 3 as "3", while 2.5 keeps its fraction.
    vre.audioAssets = MakeArray<AudioAsset>(3);
    (*vre.audioAssets)[0].slug = "a";
    (*vre.audioAssets)[1].slug = "b";
    (*vre.audioAssets)[1].assetVer = 3;
    (*vre.audioAssets)[2].slug = "c";
    (*vre.audioAssets)[2].assetVer = 2.5f;
    EXPECT_EQ(vre.GetASSlugWithVer(0), "a");
    EXPECT_EQ(vre.GetASSlugWithVer(1), "b3");
    EXPECT_EQ(vre.GetASSlugWithVer(2), "c2.5");
    EXPECT_THROW(vre.GetASSlugWithVer(3), std::out_of_range);
    // No floorplans were set, and that fails with the same exception as an index past the end.
    EXPECT_THROW(vre.GetFloorplanSlugWithVer(0), std::out_of_range);
}

TEST(VRETest, CopiesNeedTheSameGroupCount) {
    // One group against two: every copy must do nothing, although the first groups share the slug
    // "g0" and could be paired.
    VRE stored = WithGroups({1});
    VRE fresh = WithGroups({1, 1});
    RenderOf(fresh, 0, 0).startingDir = 45;
    RenderOf(fresh, 0, 0).ambient_audio = "new";
    RenderOf(fresh, 0, 0).thumbnail_url = "fresh-thumb";
    fresh.sgs->front()->fprAdjData = MakeArray<FPRv2_AdjData>(1);
    stored.CopyFPRStartDir(fresh);
    stored.CopyFPRSignedUrls(fresh);
    stored.CopyFPRAdjData(fresh);
    EXPECT_FALSE(stored.CopyAmbAud(fresh));
    EXPECT_EQ(RenderOf(stored, 0, 0).startingDir, 0.0f);
    EXPECT_EQ(RenderOf(stored, 0, 0).thumbnail_url, "thumb");
    EXPECT_EQ(RenderOf(stored, 0, 0).ambient_audio, "");
    EXPECT_EQ(stored.sgs->front()->fprAdjData, nullptr);
}

TEST(VRETest, CopiesPairRendersUpToTheShorterGroup) {
    // Three stored renders against two fresh ones: renders 0 and 1 are paired by position, and
    // render 2 keeps its own values, as the last two checks show.
    VRE stored = WithGroups({3});
    VRE fresh = WithGroups({2});
    for (int j = 0; j < 2; ++j) {
        FPRV2& render = RenderOf(fresh, 0, static_cast<std::size_t>(j));
        render.startingDir = 10.0f + static_cast<float>(j);
        render.thumbnail_url = "t" + std::to_string(j);
        // Each of the 12 faces gets its own text, such as "f1_7", so a face copied to the wrong
        // index or from the wrong render is noticed.
        for (int f = 0; f < 12; ++f) render.FaceUrl(f) = "f" + std::to_string(j) + "_" + std::to_string(f);
        render.fprMarkups = MakeArray<FPRv2_Markup>(1);
        render.fprTextMarkups = MakeArray<FPRv2_TextMarkup>(2);
    }
    stored.CopyFPRStartDir(fresh);
    stored.CopyFPRSignedUrls(fresh);
    stored.CopyFPRMarkups(fresh);
    for (int j = 0; j < 2; ++j) {
        FPRV2& render = RenderOf(stored, 0, static_cast<std::size_t>(j));
        const FPRV2& source = RenderOf(fresh, 0, static_cast<std::size_t>(j));
        EXPECT_EQ(render.startingDir, source.startingDir);
        EXPECT_EQ(render.thumbnail_url, source.thumbnail_url);
        for (int f = 0; f < 12; ++f) EXPECT_EQ(render.FaceUrl(f), source.FaceUrl(f));
        // These are pointer comparisons: after the copy both renders share one markup list, and a
        // later change to its elements is seen from either side.
        EXPECT_EQ(render.fprMarkups, source.fprMarkups);
        EXPECT_EQ(render.fprTextMarkups, source.fprTextMarkups);
    }
    EXPECT_EQ(RenderOf(stored, 0, 2).startingDir, 0.0f);
    EXPECT_EQ(RenderOf(stored, 0, 2).ll_signed_url, "ll");
}

TEST(VRETest, CopyAmbAudReportsOnlyAudioChanges) {
    struct Row {
        const char* storedAudio;
        const char* freshAudio;
        const char* freshMode;
        bool changed;
    };
    // The first row changes only the mode, from "loop" to "once", and must report false, yet the
    // mode is still copied. Clearing the audio, as in the last row, counts as a change.
    const Row rows[] = {{"a", "a", "once", false}, {"a", "b", "loop", true}, {"", "a", "", true}, {"a", "", "", true}};
    for (const Row& row : rows) {
        // The difference is placed in the second group, so the result has to gather changes from
        // beyond the first one.
        VRE stored = WithGroups({1, 1});
        VRE fresh = WithGroups({1, 1});
        RenderOf(stored, 1, 0).ambient_audio = row.storedAudio;
        RenderOf(stored, 1, 0).ambient_audio_mode = "loop";
        RenderOf(fresh, 1, 0).ambient_audio = row.freshAudio;
        RenderOf(fresh, 1, 0).ambient_audio_mode = row.freshMode;
        EXPECT_EQ(stored.CopyAmbAud(fresh), row.changed) << row.storedAudio << " -> " << row.freshAudio;
        EXPECT_EQ(RenderOf(stored, 1, 0).ambient_audio, row.freshAudio);
        EXPECT_EQ(RenderOf(stored, 1, 0).ambient_audio_mode, row.freshMode);
    }
}

TEST(VRETest, CopiedAdjacencyReachesTheRenders) {
    VRE stored = WithGroups({2});
    // The renders first share the group's old list of one entry. Replacing only the group's
    // pointer would leave them on that old list, so the copy must also hand the new one to each
    // render.
    stored.sgs->front()->fprAdjData = MakeArray<FPRv2_AdjData>(1);
    stored.sgs->front()->ShareAdjacencyWithRenders();
    VRE fresh = WithGroups({2});
    auto freshAdjacency = MakeArray<FPRv2_AdjData>(2);
    (*freshAdjacency)[1].id = "new-target";
    fresh.sgs->front()->fprAdjData = freshAdjacency;

    stored.CopyFPRAdjData(fresh);
    EXPECT_EQ(stored.sgs->front()->fprAdjData, freshAdjacency);
    EXPECT_EQ(RenderOf(stored, 0, 0).fprAdjData, freshAdjacency);
    EXPECT_EQ(RenderOf(stored, 0, 1).fprAdjData, freshAdjacency);
}

TEST(VRETest, ParseGroupRules) {
    // A present but empty "groups" empties the groups; an absent one keeps them.
    VRE vre = WithGroups({1});
    vre.ParseJSON(J(R"({"slug": "s"})"));
    EXPECT_EQ(CountOf(vre.sgs), 1u);
    vre.ParseJSON(J(R"({"groups": []})"));
    ASSERT_NE(vre.sgs, nullptr);
    EXPECT_TRUE(vre.sgs->empty());

    // thumbLoaded is cleared only when the first group changes.
    VRE tile = Parsed(R"({"groups": [{"slug": "g1", "fprs": [{"slug": "a"}]}]})");
    // The first slug stays "g1" although its render changes from "a" to "b", so the flag survives.
    tile.thumbLoaded = true;
    tile.ParseJSON(J(R"({"groups": [{"slug": "g1", "fprs": [{"slug": "b"}]}]})"));
    EXPECT_TRUE(tile.thumbLoaded);
    // The group "g0" has no renders and is dropped, which makes "g2" the first group. That differs
    // from "g1" and clears the flag.
    tile.ParseJSON(J(R"({"groups": [{"slug": "g0"}, {"slug": "g2", "fprs": [{"slug": "b"}]}]})"));
    EXPECT_FALSE(tile.thumbLoaded);
    EXPECT_EQ(tile.sgs->front()->slug, "g2");
    tile.thumbLoaded = true;
    // An empty list leaves no first group to compare with, so the flag is kept even though the
    // groups go.
    tile.ParseJSON(J(R"({"groups": []})"));
    EXPECT_TRUE(tile.thumbLoaded);
}

TEST(VRETest, ParseArrayRules) {
    // Empty arrays leave these members null, not empty. Placements differ: "fpr_data" without
    // "fprs" gives null, but a present, empty "fprs" gives an empty list.
    VRE vre = Parsed(R"({"audio_assets": [], "floorplans": [], "fpr_data": {}})");
    EXPECT_EQ(vre.audioAssets, nullptr);
    EXPECT_EQ(vre.floorplans, nullptr);
    EXPECT_EQ(vre.fprHsData, nullptr);
    VRE placements = Parsed(R"({"fpr_data": {"fprs": []}})");
    ASSERT_NE(placements.fprHsData, nullptr);
    EXPECT_TRUE(placements.fprHsData->empty());

    auto kept = MakeArray<TextAsset>(1);
    VRE again;
    again.textAssets = kept;
    // Unlike "groups", an empty "text_annotations" does not clear what is there; the very same
    // list stays in place.
    again.ParseJSON(J(R"({"text_annotations": []})"));
    EXPECT_EQ(again.textAssets, kept);
}

TEST(VRETest, MissingRequiredKeysFailTheParse) {
    struct Row {
        const char* what;
        const char* json;
    };
    // Every text is well-formed JSON, so the error comes from ParseJSON and not from reading the
    // text. Each row breaks one requirement, which ties the failure to that key or kind.
    const Row rows[] = {
        {"audio asset without length",
         R"({"audio_assets": [{"slug": "a", "name": "n", "signed_s3_audio_processed": "u", "created": "c", "modified": "m"}]})"},
        {"text asset without body", R"({"text_annotations": [{"slug": "a", "title": "t", "created": "c", "modified": "m"}]})"},
        {"image asset without source", R"({"image_assets": [{"slug": "a", "name": "n", "created": "c", "modified": "m"}]})"},
        {"video asset without thumbnail",
         R"({"video_assets": [{"slug": "a", "name": "n", "mobile_source": "s", "created": "c", "modified": "m"}]})"},
        {"world position without z", R"({"fpr_data": {"fprs": [{"id": "a", "worldpos": {"x": 1, "y": 2}}]}})"},
        {"adjacency list entry without id", R"({"fpr_data": {"fprs": [{"id": "a", "adjacencyList": [{}]}]}})"},
        {"groups of wrong kind", R"({"groups": {}})"},
        {"company of wrong kind", R"({"company": "acme"})"},
        {"not an object", R"([])"},
    };
    for (const Row& row : rows) {
        VRE vre;
        EXPECT_THROW(vre.ParseJSON(J(row.json)), ParseError) << row.what;
    }
}

TEST(VRETest, AFailedParseKeepsWhatCameBefore) {
    VRE vre = WithGroups({1});
    // Holds on to the old list, so the check below can tell by pointer that it was neither
    // replaced nor rebuilt.
    auto groups = vre.sgs;
    EXPECT_THROW(vre.ParseJSON(J(R"({
        "slug": "s", "name": "a/b",
        "groups": [{"slug": "g", "fprs": [{"slug": "ok"}, {"slug": "bad", "markups": [{"id": "m"}]}]}]})")),
                 ParseError);
    EXPECT_EQ(vre.slug, "s");
    EXPECT_EQ(vre.name, "a b");
    EXPECT_EQ(vre.sgs, groups);  // a group list that failed half way is not taken

    VRE assets;
    // Groups and company are taken before the assets are read. The second audio asset has no
    // length and stops the parse there.
    EXPECT_THROW(assets.ParseJSON(J(R"({
        "groups": [{"slug": "g", "fprs": [{"slug": "r"}]}],
        "company": {"slug": "c"},
        "audio_assets": [
            {"slug": "a1", "name": "n", "length": 1, "signed_s3_audio_processed": "u", "created": "c", "modified": "m"},
            {"slug": "a2", "name": "n", "signed_s3_audio_processed": "u", "created": "c", "modified": "m"}],
        "show_markup": false})")),
                 ParseError);
    EXPECT_EQ(CountOf(assets.sgs), 1u);
    ASSERT_NE(assets.company, nullptr);
    // Unlike the groups, assets are stored as they are read, so "a1" remains although "a2" failed.
    ASSERT_EQ(CountOf(assets.audioAssets), 1u);
    EXPECT_EQ((*assets.audioAssets)[0].slug, "a1");
    EXPECT_TRUE(assets.showMarkup);  // after the failure: not reached
}

TEST(VRETest, NameCleanUpTable) {
    struct Row {
        const char* sent;
        const char* shown;
    };
    // Each replaced character becomes exactly one blank and blanks are neither merged nor trimmed:
    // in "(3).;x" the three signs after the 3 leave three blanks. Apostrophes and the UTF-8 bytes
    // of an accented letter pass unchanged.
    const Row rows[] = {
        {"a / b", "a   b"},
        {"Flat (3).;x", "Flat  3   x"},
        {"what?\\now", "what  now"},
        {"  keep  blanks  ", "  keep  blanks  "},
        {"Caf\xc3\xa9 d'or", "Caf\xc3\xa9 d'or"},
    };
    for (const Row& row : rows) {
        VRE vre;
        // Built as a Json value and not from text, so the backslash in the table needs no second
        // escape for JSON.
        vre.ParseJSON(Json{{"name", row.sent}});
        EXPECT_EQ(vre.name, row.shown) << row.sent;
    }
}

TEST(VRETest, DatesAreParsedOnlyWhenSent) {
    engine::ScopedLogCapture log;
    VRE vre = Parsed(R"({"created": "2021-01-01T00:00:00Z"})");
    EXPECT_NE(vre.dateCreated, MinDateTime());
    EXPECT_EQ(vre.dateModified, MinDateTime());
    // An unreadable date does not keep the earlier good one: the field falls back to MinDateTime
    // and a warning is logged.
    vre.ParseJSON(J(R"({"created": "01/02/2021"})"));
    EXPECT_EQ(vre.dateCreated, MinDateTime());
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "VRE:ParseJSON: Error parsing created date: 01/02/2021"));
    // The absent "modified" key logged nothing in either parse; the single warning belongs to the
    // bad "created" text.
    EXPECT_EQ(log->Count(LogLevel::Warning), 1u);
}
