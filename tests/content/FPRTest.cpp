// The legacy render format: its readers differ from the current ones in a few
// places, and a group record answers for its member.
#include "content/FPR.h"

#include <gtest/gtest.h>

#include "content/FPRV2.h"

using namespace content;

namespace {

Json J(const char* text) { return Json::parse(text); }

// The members leave out different fields: the first has no name and no signed render address, the
// second no thumbnail and no version. One text thus covers given values as well as their
// fallbacks.
const char* kGroup = R"({
    "slug": "grp", "name": "Group", "vre": "vre-url", "thumbnail": "t.jpg",
    "fprs": [
        {"slug": "m0", "fpr": "m0.fpr", "thumbnail": "m0.jpg", "thumbnail_signed_url": "m0-signed.jpg",
         "asset_version": 3, "file_extension": "jpg",
         "audio_hotspots": [{"instance_id": "i", "id": "a", "x": 1, "y": 2, "z": 3}]},
        {"slug": "m1", "name": "Member one", "fpr": "m1.fpr", "fpr_signed_url": "m1-signed.fpr",
         "unity_bundle": "m1.vab", "video_format": "stacked"}
    ],
    "fpr_adjacency_data": [{"id": "g", "x": 1, "y": 2, "z": 3, "label_output": "L", "ground": true}],
    "text_annotation_hotspots": [{"id": "t", "x": 0, "y": 0, "z": 1, "url": "u", "url_text": "ut"}],
    "video_asset_hotspots": [{"id": "v", "x": 0, "y": 0, "z": 1}],
    "text_markups": [{"x": 1, "y": 1, "z": 1}],
    "video_playback_mode": "once"
})";

}  // namespace

TEST(FPRTest, ReadsTheOlderLayout) {
    FPRV2::ResetVideoSettings();
    FPR fpr;
    fpr.ParseJSON(J(kGroup));
    EXPECT_EQ(fpr.slug, "grp");
    EXPECT_EQ(fpr.vre_url, "vre-url");
    EXPECT_EQ(fpr.thumbnail_signed_url, "t.jpg");  // falls back on "thumbnail"
    ASSERT_EQ(CountOf(fpr.fprAdjData), 1u);
    // The axes are turned on reading: the z of 3 arrives as an x of -3.
    EXPECT_EQ((*fpr.fprAdjData)[0].overrX, -3.0f);
    EXPECT_EQ((*fpr.fprAdjData)[0].label, "L");
    ASSERT_EQ(CountOf(fpr.fprTextspots), 1u);
    // Negative and positive zero compare equal, so this line does not test the sign.
    EXPECT_EQ((*fpr.fprTextspots)[0].z, -0.0f);
    // The text does hold a "text_markups" entry; this reader leaves the list null all the same.
    EXPECT_EQ(fpr.fprMarkups, nullptr);

    ASSERT_EQ(CountOf(fpr.sgFprs), 2u);
    const SgFPR& m0 = *(*fpr.sgFprs)[0];
    EXPECT_EQ(m0.fpr_signed_url, "m0.fpr");  // falls back on "fpr"
    EXPECT_EQ(m0.thumbnail_signed_url, "m0-signed.jpg");
    EXPECT_EQ(m0.file_extension, "jpg");
    ASSERT_EQ(CountOf(m0.fprAudspots), 1u);
    // "instance_id" is taken before "id", so the result is "i" and not "a".
    EXPECT_EQ((*m0.fprAudspots)[0].id, "i");
    EXPECT_EQ((*m0.fprAudspots)[0].x, -3.0f);
    const SgFPR& m1 = *(*fpr.sgFprs)[1];
    EXPECT_EQ(m1.fpr_signed_url, "m1-signed.fpr");
    EXPECT_EQ(m1.video_ab_url, "m1.vab");
    EXPECT_EQ(m1.bundleType, FPR_BUNDLE_TYPE::VID_3DV);
    // Faces the member does not give are filled with the blank address instead of staying empty.
    EXPECT_EQ(m1.ll_signed_url, FPRV2::blankFaceUrl);
    EXPECT_EQ(m1.rb_signed_url, FPRV2::blankFaceUrl);

    // The label is required in the first reading only.
    FPR unlabelled;
    EXPECT_THROW(unlabelled.ParseJSON(J(R"({"fpr_adjacency_data": [{"id": "g", "x": 1, "y": 2, "z": 3}]})")),
                 ParseError);
    // The same record is parsed again after the failed attempt, and this reader accepts the entry
    // and leaves the label unset.
    unlabelled.ParseJSONYW(J(R"({"fpr_adjacency_data": [{"id": "g", "x": 1, "y": 2, "z": 3}]})"));
    EXPECT_FALSE((*unlabelled.fprAdjData)[0].label.has_value());
}

// Two separate indexes are in play: sgIdx picks the member that accessors such as Slug() answer
// for, while sg_idx picks the member behind the file names. Setting the wrong one gives the name
// of another record without an error.
TEST(FPRTest, AGroupAnswersForItsMember) {
    FPR fpr;
    fpr.ParseJSON(J(kGroup));
    fpr.sgIdx = 1;
    EXPECT_EQ(fpr.Slug(), "m1");
    EXPECT_EQ(fpr.Name(), "Member one");
    EXPECT_EQ(fpr.SGSlug(), "grp");
    EXPECT_EQ(fpr.Video_ab_url(), "m1.vab");
    EXPECT_EQ(fpr.FprAudspots(), nullptr);
    fpr.sgIdx = 0;
    EXPECT_EQ(fpr.FprAudspots(), (*fpr.sgFprs)[0]->fprAudspots);
    // The setter writes to the group record, while Name() reads member 0, which has no name in the
    // text, hence the empty result below.
    fpr.SetName("renamed");
    EXPECT_EQ(fpr.name, "renamed");
    EXPECT_EQ(fpr.Name(), "");

    // File names follow the member at sg_idx for a group or member record.
    fpr.assetVer = 2;
    // The record is not marked as a group yet, so its own slug and version are joined: "grp" and
    // 2.
    EXPECT_EQ(fpr.GetSlugWithVer(), "grp2");
    fpr.fprType = FPR::FPR_TYPE::GROUP;
    fpr.sg_idx = 0;
    EXPECT_EQ(fpr.GetSlugWithVer(), "m03");
    // Passing true asks for the record's own name even though a member is selected.
    EXPECT_EQ(fpr.GetSlugWithVer(true), "grp2");
    EXPECT_EQ(fpr.GetFileNames()[0], "m03_ll");
    fpr.sg_idx = 5;  // no such member: the record answers for itself
    EXPECT_EQ(fpr.GetSlugWithVer(), "grp2");
    EXPECT_EQ(fpr.GetFileNames()[11], "grp2_rb");

    FPR single;
    single.slug = "s";
    // Without members the accessors fall back on the record's own fields.
    EXPECT_EQ(single.Slug(), "s");
    EXPECT_EQ(single.FprTextspots(), nullptr);
}
