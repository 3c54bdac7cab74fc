// The experience fixture parsed end to end: every field of every record.
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "content/VRE.h"
#include "engine/Debug.h"

using namespace content;
using engine::LogLevel;

namespace {

// Builds the expected instant in UTC. sys_days gives midnight of the date and the rest is added to
// it, so no local time zone enters the comparison.
DateTime Utc(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms = 0) {
    using namespace std::chrono;
    return DateTime(sys_days(year{y} / month{mo} / day{d})) + hours(h) + minutes(mi) + seconds(s) + milliseconds(ms);
}

// Parses the fixture anew for each test, so a test may change the records without affecting the
// next.
class VREParseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The video settings are static and outlive a test, so they are put back before parsing.
        FPRV2::ResetVideoSettings();
        vre.ParseJSON(contenttest::Fixture("experience.json"));
    }
    // Indexes count the groups that are left after parsing. Nothing checks the range or the
    // pointers, so callers must name a group and render the fixture has.
    const FPRV2& Render(std::size_t group, std::size_t index) const { return *(*(*vre.sgs)[group]->fprs)[index]; }

    // A member, so it is already capturing when SetUp parses and the parser's warnings can be
    // checked in the tests.
    engine::ScopedLogCapture log;
    VRE vre;
};

}  // namespace

TEST_F(VREParseTest, ExperienceFields) {
    EXPECT_EQ(vre.id, -1.0f);
    EXPECT_EQ(vre.slug, "vre-harbour");
    EXPECT_EQ(vre.company_name, "Harbour Homes");
    EXPECT_EQ(vre.created, "2021-03-04T10:20:30.250Z");
    EXPECT_EQ(vre.dateCreated, Utc(2021, 3, 4, 10, 20, 30, 250));
    // The text is kept as sent even though it isn't a date; the parsed field next to it falls back
    // to MinDateTime.
    EXPECT_EQ(vre.modified, "last tuesday");
    EXPECT_EQ(vre.dateModified, MinDateTime());
    EXPECT_EQ(vre.description, "A walk through unit 4.");
    // The runs of spaces are part of the expected value: the parser doesn't collapse them.
    EXPECT_EQ(vre.name, "Unit 4   Tower  2   Phase 1  back slash");
    EXPECT_EQ(vre.status, "published");
    EXPECT_TRUE(vre.isPublished());
    EXPECT_EQ(vre.watermarkState, 1.0f);
    EXPECT_EQ(vre.haLogInterval, 6.0f);
    // The renders sit in the scene groups, so the experience's own list stays null. Code that
    // walks renders has to go through sgs.
    EXPECT_EQ(vre.fprs, nullptr);
    EXPECT_TRUE(vre.enableFpHsUp);
    EXPECT_FALSE(vre.enableHSTrans);
    EXPECT_FALSE(vre.showMarkup);
    // Viewing and loading state is at rest after a parse, whatever the service sent.
    EXPECT_FALSE(vre.isLoaded || vre.hasViewed || vre.isBundled || vre.isShowcase || vre.thumbLoaded || vre.logoLoaded);
    EXPECT_EQ(vre.loadProgress, 0.0f);
    EXPECT_EQ(vre.sgIdx, 0);
    EXPECT_EQ(vre.fprIdx, 0);

    // The one date that does not parse is logged, verbatim, and nothing else is.
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "VRE:ParseJSON: Error parsing modified date: last tuesday"));
    // The count also covers the company, whose created date is MinDateTime as well but gives no
    // warning.
    EXPECT_EQ(log->Count(LogLevel::Warning), 1u);
}

TEST_F(VREParseTest, CompanyAndLogo) {
    ASSERT_NE(vre.company, nullptr);
    EXPECT_EQ(vre.company->slug, "harbour");
    EXPECT_EQ(vre.company->name, "");
    EXPECT_TRUE(vre.company->active);
    EXPECT_EQ(vre.company->modified, "2020-01-02T03:04:05+01:00");
    // The offset is taken off: 03:04:05 at +01:00 is 02:04:05 UTC.
    EXPECT_EQ(vre.company->dateModified, Utc(2020, 1, 2, 2, 4, 5));
    EXPECT_EQ(vre.company->dateCreated, MinDateTime());
    EXPECT_EQ(vre.company->vre_opening_logo, "https://cdn.test/logos/harbour.png");
    // Despite its name, this field holds the same full URL as the company's opening logo.
    EXPECT_EQ(vre.logoSlug, "https://cdn.test/logos/harbour.png");
}

TEST_F(VREParseTest, GroupsWithoutRendersAreDropped) {
    // ASSERT, because the lines below index both groups and would read past the end if one were
    // missing.
    ASSERT_EQ(CountOf(vre.sgs), 2u);
    const SceneGroup& lobby = *(*vre.sgs)[0];
    const SceneGroup& pool = *(*vre.sgs)[1];
    EXPECT_EQ(lobby.slug, "sg-lobby");
    EXPECT_EQ(lobby.name, "Lobby");
    EXPECT_EQ(lobby.vre_slug, "vre-harbour");
    EXPECT_EQ(lobby.FprCount(), 2);
    EXPECT_EQ(pool.slug, "sg-pool");
    // A group's vre_slug isn't filled in from the experience that holds it; it stays empty here
    // although the experience has a slug.
    EXPECT_EQ(pool.vre_slug, "");
    EXPECT_EQ(pool.FprCount(), 1);
    // The total is summed over the groups left: 2 in the lobby and 1 at the pool.
    EXPECT_EQ(vre.GetFprCount(), 3);
}

TEST_F(VREParseTest, GroupAdjacencyIsCrossedAndSharedByItsRenders) {
    const SceneGroup& lobby = *(*vre.sgs)[0];
    ASSERT_EQ(CountOf(lobby.fprAdjData), 2u);
    const FPRv2_AdjData& toPool = (*lobby.fprAdjData)[0];
    EXPECT_EQ(toPool.id, "sg-pool");
    // The three numbers differ in size and in sign, so a swapped axis or a lost minus can't pass
    // unnoticed.
    EXPECT_EQ(toPool.overrX, -3.0f);
    EXPECT_EQ(toPool.overrY, 2.0f);
    EXPECT_EQ(toPool.overrZ, -1.0f);
    EXPECT_EQ(toPool.label, "To the pool");
    EXPECT_EQ(toPool.theme, "light");
    EXPECT_TRUE(toPool.isGround);
    const FPRv2_AdjData& back = (*lobby.fprAdjData)[1];
    EXPECT_EQ(back.id, "sg-lobby");
    EXPECT_EQ(back.overrX, -4.25f);
    EXPECT_EQ(back.overrY, 0.5f);
    // This axis is positive where the entry above has a negative one, which shows that signs are
    // worked out from the input and not forced.
    EXPECT_EQ(back.overrZ, 7.5f);
    EXPECT_EQ(back.theme, "dark");
    EXPECT_FALSE(back.isGround);

    // The render's own "fpr_adjacency_data" gives way to the group's, the same array.
    EXPECT_EQ(Render(0, 0).fprAdjData, lobby.fprAdjData);
    // These compare pointers: both renders and the group hold one array, not three equal ones.
    EXPECT_EQ(Render(0, 1).fprAdjData, lobby.fprAdjData);
    (*Render(0, 0).fprAdjData)[0].label = "changed";
    // The label was changed through render 0 and is read through render 1. Code that edits one
    // render's adjacency therefore edits it for the whole group.
    EXPECT_EQ((*Render(0, 1).fprAdjData)[0].label, "changed");
    // A group without "adjacency_data" leaves its renders without any.
    EXPECT_EQ((*vre.sgs)[1]->fprAdjData, nullptr);
    EXPECT_EQ(Render(1, 0).fprAdjData, nullptr);
}

TEST_F(VREParseTest, RenderIdentityAndFaces) {
    const FPRV2& a = Render(0, 0);
    // The id stays empty and isn't filled from the slug, so lookups by identity have to use the
    // slug.
    EXPECT_EQ(a.id, "");
    EXPECT_EQ(a.slug, "fpr-a");
    EXPECT_EQ(a.name, "Entrance");
    EXPECT_EQ(a.vre_slug, "vre-harbour");
    EXPECT_EQ(a.thumbnail_url, "https://cdn.test/fpr-a/thumb.jpg");
    EXPECT_EQ(a.created, "2021-03-04T10:21:00Z");
    EXPECT_EQ(a.modified, "2021-03-05T11:00:00Z");
    EXPECT_EQ(a.assetVer, 2.5f);
    EXPECT_EQ(a.startingDir, 90.5f);
    EXPECT_EQ(a.ambient_audio, "aud-1");
    EXPECT_EQ(a.ambient_audio_mode, "loop");
    // The render sits in sg-lobby, yet its own group slug is empty: the parser doesn't copy it
    // down from the group.
    EXPECT_EQ(a.sg_slug, "");
    // Absent, which is not the same as an empty string; the stored form keeps the two apart.
    EXPECT_FALSE(a.cubemap.has_value());
    EXPECT_FALSE(a.hasLoaded);

    // Faces are stored crossed: the service's "right" is face l, "front" is face b.
    struct Face {
        // A reference into the render, not a copy. It stays good because the record belongs to the
        // fixture and outlives the table.
        const std::string& field;
        const char* url;
    };
    // All twelve URLs differ, so any two faces mixed up, within an eye or between the eyes, fail
    // at their own row. Up and down keep their places; the other four trade names.
    const Face faces[] = {
        {a.ll_signed_url, "https://cdn.test/a/L-right.jpg"}, {a.lr_signed_url, "https://cdn.test/a/L-left.jpg"},
        {a.lu_signed_url, "https://cdn.test/a/L-top.jpg"},   {a.ld_signed_url, "https://cdn.test/a/L-bottom.jpg"},
        {a.lb_signed_url, "https://cdn.test/a/L-front.jpg"}, {a.lf_signed_url, "https://cdn.test/a/L-back.jpg"},
        {a.rl_signed_url, "https://cdn.test/a/R-right.jpg"}, {a.rr_signed_url, "https://cdn.test/a/R-left.jpg"},
        {a.ru_signed_url, "https://cdn.test/a/R-top.jpg"},   {a.rd_signed_url, "https://cdn.test/a/R-bottom.jpg"},
        {a.rb_signed_url, "https://cdn.test/a/R-front.jpg"}, {a.rf_signed_url, "https://cdn.test/a/R-back.jpg"},
    };
    for (const Face& face : faces) EXPECT_EQ(face.field, face.url);

    // A face object without "signed_url" leaves its field; an eye not sent leaves all six.
    const FPRV2& b = Render(0, 1);
    EXPECT_EQ(b.ll_signed_url, "https://cdn.test/b/L-right.jpg");
    EXPECT_EQ(b.lr_signed_url, "");
    EXPECT_EQ(b.lb_signed_url, "https://cdn.test/b/L-front.jpg");
    // Face indexes 6 to 11 are the right eye, which this render doesn't have.
    for (int i = 6; i < 12; ++i) EXPECT_EQ(b.FaceUrl(i), "") << i;
    EXPECT_EQ(b.assetVer, -1.0f);
    EXPECT_EQ(b.ambient_audio, "");
    EXPECT_EQ(b.ambient_audio_mode, "");
    // Lists the render doesn't have are null rather than empty, so readers must test the pointer
    // or use CountOf.
    EXPECT_EQ(b.fprAudspots, nullptr);
    EXPECT_EQ(b.fprMarkups, nullptr);
    // The version is -1 here and is left out of the name.
    EXPECT_EQ(b.GetSlugWithVer(), "fpr-b");
    EXPECT_EQ(b.bundleType, FPRV2::BUNDLE_TYPE::NA);

    // The version is joined straight on, with no separator: "fpr-a" and 2.5 give "fpr-a2.5". The
    // file names below start with the same text, so a new version gets new files.
    EXPECT_EQ(a.GetSlugWithVer(), "fpr-a2.5");
    auto names = a.GetFileNames();
    EXPECT_EQ(names.front(), "fpr-a2.5_ll");
    EXPECT_EQ(names.back(), "fpr-a2.5_rb");
    // The thumbnail goes by the first render of the first group, version included.
    EXPECT_EQ(vre.GetThumbnailSlug(), "fpr-a2.5");
}

TEST_F(VREParseTest, SpotsAreCrossed) {
    const FPRV2& a = Render(0, 0);
    ASSERT_EQ(CountOf(a.fprAudspots), 2u);
    const FPRv2_AudioHotspot& birds = (*a.fprAudspots)[0];
    // The id names this placement and assetId the asset it plays. "aud-1" is the slug of the first
    // audio asset, so one asset can be placed more than once under different ids.
    EXPECT_EQ(birds.id, "as-inst-1");
    EXPECT_EQ(birds.assetId, "aud-1");
    EXPECT_EQ(birds.x, 3.75f);
    EXPECT_EQ(birds.y, 2.25f);
    EXPECT_EQ(birds.z, -1.5f);
    EXPECT_EQ(birds.label, "Birds");
    EXPECT_EQ(birds.theme, "dark");
    const FPRv2_AudioHotspot& water = (*a.fprAudspots)[1];
    // Here the placement's id and the asset's are equal, so ids can't be told apart by their form.
    EXPECT_EQ(water.id, "aud-2");
    EXPECT_EQ(water.assetId, "aud-2");
    EXPECT_EQ(water.x, -8.0f);
    EXPECT_EQ(water.y, 4.0f);
    EXPECT_EQ(water.z, 0.5f);
    // A label that isn't there stays absent and doesn't turn into "", which lets a reader tell no
    // label from a blank one.
    EXPECT_FALSE(water.label.has_value());
    EXPECT_EQ(water.theme, "light");

    ASSERT_EQ(CountOf(a.fprTextspots), 1u);
    const FPRv2_TextHotspot& note = (*a.fprTextspots)[0];
    EXPECT_EQ(note.id, "ts-inst-1");
    EXPECT_EQ(note.assetId, "txt-1");
    // Again three different sizes with mixed signs, so each axis is pinned to its own source.
    EXPECT_EQ(note.x, -30.0f);
    EXPECT_EQ(note.y, 20.0f);
    EXPECT_EQ(note.z, -10.0f);
    EXPECT_EQ(note.label, "Note");
    EXPECT_EQ(note.theme, "light");
    EXPECT_EQ(note.url_text, "More");
    EXPECT_EQ(note.url, "https://example.test/more");

    ASSERT_EQ(CountOf(a.fprImagespots), 1u);
    const FPRv2_ImageHotspot& image = (*a.fprImagespots)[0];
    EXPECT_EQ(image.id, "img-1");
    EXPECT_EQ(image.assetId, "img-1");
    EXPECT_EQ(image.x, 3.0f);
    EXPECT_EQ(image.y, -2.0f);
    EXPECT_EQ(image.z, 1.0f);
    EXPECT_FALSE(image.label.has_value());
    EXPECT_EQ(image.theme, "dark");
    // The link and its text are both absent here. The video spot below has a link without a text,
    // so neither may be assumed from the other.
    EXPECT_FALSE(image.url_text.has_value());
    EXPECT_FALSE(image.url.has_value());

    ASSERT_EQ(CountOf(a.fprVideospots), 1u);
    const FPRv2_VideoHotspot& video = (*a.fprVideospots)[0];
    EXPECT_EQ(video.id, "vs-inst-1");
    EXPECT_EQ(video.assetId, "vid-1");
    EXPECT_EQ(video.x, -0.5f);
    EXPECT_EQ(video.y, 0.25f);
    EXPECT_EQ(video.z, -0.125f);
    EXPECT_FALSE(video.url_text.has_value());
    EXPECT_EQ(video.url, "https://example.test/v");
}

TEST_F(VREParseTest, MarkupsKeepDrawingsAsSentAndCrossNotes) {
    const FPRV2& a = Render(0, 0);
    ASSERT_EQ(CountOf(a.fprMarkups), 1u);
    const FPRv2_Markup& drawing = (*a.fprMarkups)[0];
    EXPECT_EQ(drawing.id, "mk-1");
    // A drawing is its own content and has no asset behind it, unlike the spots.
    EXPECT_FALSE(drawing.assetId.has_value());
    // The comparison is exact and 0.3 has no exact binary form, so the f matters: as a double, 0.3
    // would not equal the stored float.
    EXPECT_EQ(drawing.x, 0.3f);
    EXPECT_EQ(drawing.y, 0.6f);
    // Taken from the input, not worked out: width over height would be 200 / 100 = 2, not 1.5.
    EXPECT_EQ(drawing.aspect, 1.5f);
    EXPECT_EQ(drawing.width, 200.0f);
    EXPECT_EQ(drawing.height, 100.0f);
    EXPECT_EQ(drawing.rotX, -10.0f);
    EXPECT_EQ(drawing.rotY, 45.0f);
    // Quotes, angle brackets and the colour's # come through untouched, because the text has to
    // remain valid SVG.
    EXPECT_EQ(drawing.svg, "<svg width=\"10\"><path fill=\"#ff0000\"/></svg>");

    ASSERT_EQ(CountOf(a.fprTextMarkups), 2u);
    const FPRv2_TextMarkup& first = (*a.fprTextMarkups)[0];
    EXPECT_EQ(first.id, "tm-1");
    EXPECT_EQ(first.x, -3.0f);
    EXPECT_EQ(first.y, 2.0f);
    EXPECT_EQ(first.z, -1.0f);
    EXPECT_EQ(first.author, "Ann");
    // A note's date stays plain text; there is no parsed field beside it as there is for the
    // experience and the company.
    EXPECT_EQ(first.date, "2021-03-06");
    EXPECT_EQ(first.body, "Check the tap");
    EXPECT_EQ(first.theme, "light");
    const FPRv2_TextMarkup& second = (*a.fprTextMarkups)[1];
    // A note without an id is kept, so ids can't be relied on to find or count notes.
    EXPECT_FALSE(second.id.has_value());
    // All three are positive here, against the first note's mixed signs, so a sign that was simply
    // fixed would fail in one of the two.
    EXPECT_EQ(second.x, 6.0f);
    EXPECT_EQ(second.y, 5.0f);
    EXPECT_EQ(second.z, 4.0f);
    EXPECT_FALSE(second.author.has_value());
    EXPECT_FALSE(second.body.has_value());
    EXPECT_EQ(second.theme, "dark");
}

TEST_F(VREParseTest, VideoRenderGetsPlaceholderFaces) {
    const FPRV2& c = Render(1, 0);
    EXPECT_EQ(c.slug, "fpr-c");
    EXPECT_EQ(c.GetSlugWithVer(), "fpr-c");  // version 1 is not appended
    // The render's content is this video file; the twelve face fields are filled with one shared
    // placeholder URL.
    EXPECT_EQ(c.ab_url, "https://cdn.test/fpr-c/video.vab");
    EXPECT_EQ(c.bundleType, FPRV2::BUNDLE_TYPE::VID_180x180_3DH);
    EXPECT_EQ(c.playbackMode, FPRV2::PLAYBACK_MODE::JUMP);
    // Slugs, not pointers: they name the lobby group and its first render, and have to be looked
    // up when the jump is made.
    EXPECT_EQ(c.transitionDestSGSlug, "sg-lobby");
    EXPECT_EQ(c.transitionDestFprSlug, "fpr-a");
    for (int i = 0; i < 12; ++i) EXPECT_EQ(c.FaceUrl(i), FPRV2::blankFaceUrl) << i;
    // Without this check, the loop above would also pass if the placeholder and all the faces were
    // empty.
    EXPECT_FALSE(FPRV2::blankFaceUrl.empty());
    // True even though fpr-b has no right-eye faces, so a pass here doesn't mean that all twelve
    // URLs of every render are filled.
    EXPECT_TRUE(vre.CheckFPRsURLValid());
    EXPECT_TRUE(vre.ContainsVideo());
}

TEST_F(VREParseTest, RenderPlacementsAreCrossed) {
    // There are three renders but two placements. fpr-c appears below as a neighbour without a
    // placement of its own, so a lookup by slug can come up empty.
    ASSERT_EQ(CountOf(vre.fprHsData), 2u);
    const FPR_HS_Data& a = (*vre.fprHsData)[0];
    EXPECT_EQ(a.id, "fpr-a");
    EXPECT_EQ(a.posX, -3.0f);
    EXPECT_EQ(a.posY, 2.0f);
    EXPECT_EQ(a.posZ, -1.0f);
    EXPECT_EQ(a.rot, 45.0f);
    ASSERT_NE(a.adjacencyList, nullptr);
    // The order of the neighbours is checked too, since vectors compare element by element.
    EXPECT_EQ(*a.adjacencyList, (std::vector<std::string>{"fpr-b", "fpr-c"}));
    const FPR_HS_Data& b = (*vre.fprHsData)[1];
    EXPECT_EQ(b.id, "fpr-b");
    // Position and rotation are plain numbers that read 0 here, so an unplaced render can't be
    // told from one at the origin by these fields.
    EXPECT_EQ(b.posX, 0.0f);
    EXPECT_EQ(b.rot, 0.0f);
    // No neighbours is a null list, not an empty one.
    EXPECT_EQ(b.adjacencyList, nullptr);
}

TEST_F(VREParseTest, Assets) {
    ASSERT_EQ(CountOf(vre.audioAssets), 2u);
    const AudioAsset& birds = (*vre.audioAssets)[0];
    EXPECT_EQ(birds.slug, "aud-1");
    EXPECT_EQ(birds.name, "Birds");
    EXPECT_EQ(birds.length, 12.5f);
    EXPECT_EQ(birds.url, "https://cdn.test/aud-1.mp3");
    EXPECT_EQ(birds.created, "c1");
    EXPECT_EQ(birds.modified, "m1");
    EXPECT_EQ(birds.assetVer, 3.0f);
    // A version of 0 means nothing is appended to the asset's name below, just as -1 and 1 add
    // nothing for the renders.
    EXPECT_EQ((*vre.audioAssets)[1].assetVer, 0.0f);
    // "aud-1" followed by version 3, without a separator and without decimals. It is not the slug
    // of a thirteenth asset.
    EXPECT_EQ(vre.GetASSlugWithVer(0), "aud-13");
    EXPECT_EQ(vre.GetASSlugWithVer(1), "aud-2");

    ASSERT_EQ(CountOf(vre.textAssets), 1u);
    const TextAsset& text = (*vre.textAssets)[0];
    EXPECT_EQ(text.slug, "txt-1");
    EXPECT_EQ(text.title, "Tap");
    EXPECT_EQ(text.body, "Mixer tap, brushed");
    EXPECT_EQ(text.created, "c3");
    EXPECT_EQ(text.modified, "m3");

    ASSERT_EQ(CountOf(vre.imageAssets), 1u);
    const ImageAsset& image = (*vre.imageAssets)[0];
    EXPECT_EQ(image.slug, "img-1");
    EXPECT_EQ(image.name, "Plan");
    EXPECT_EQ(image.psource, "https://cdn.test/img-1.jpg");
    EXPECT_EQ(image.created, "c4");
    EXPECT_EQ(image.modified, "m4");
    // The image's name carries no version and equals its slug.
    EXPECT_EQ(vre.GetImageAssetSlugWithVer(0), "img-1");

    ASSERT_EQ(CountOf(vre.videoAssets), 2u);
    const VideoAsset& tour = (*vre.videoAssets)[0];
    EXPECT_EQ(tour.slug, "vid-1");
    EXPECT_EQ(tour.name, "Tour");
    EXPECT_EQ(tour.psource, "https://cdn.test/vid-1.mp4");
    EXPECT_EQ(tour.thumb, "https://cdn.test/vid-1.jpg");
    EXPECT_EQ(tour.created, "c5");
    EXPECT_EQ(tour.modified, "m5");
    EXPECT_EQ(tour.yt_url, "https://video.test/watch?v=abc");
    // The YouTube link is optional; a video without one leaves it absent, not empty.
    EXPECT_FALSE((*vre.videoAssets)[1].yt_url.has_value());
    EXPECT_EQ(vre.GetVideoAssetSlugWithVer(1), "vid-2");
}

TEST_F(VREParseTest, FloorplansAndTheirHotspots) {
    ASSERT_EQ(CountOf(vre.floorplans), 2u);
    EXPECT_EQ((*vre.floorplans)[0].slug, "fp-1");
    EXPECT_EQ((*vre.floorplans)[0].name, "Ground");
    // The two plans' URLs have different endings, so the address can't be built from the slug and
    // has to be read from this field.
    EXPECT_EQ((*vre.floorplans)[0].psource, "https://cdn.test/fp-1-m.png");
    EXPECT_EQ((*vre.floorplans)[1].psource, "https://cdn.test/fp-2-p.png");
    EXPECT_FALSE((*vre.floorplans)[1].created.has_value());
    EXPECT_EQ(vre.GetFloorplanSlugWithVer(1), "fp-2");

    ASSERT_EQ(CountOf(vre.floorplans_hs), 2u);
    const Floorplan_HS& kitchen = (*vre.floorplans_hs)[0];
    // Two separate fields that here differ by their capital alone, so a mix-up between them would
    // still be caught.
    EXPECT_EQ(kitchen.labelOut, "Kitchen");
    EXPECT_EQ(kitchen.label, "kitchen");
    EXPECT_EQ(kitchen.posX, 0.25f);  // 2-D, as sent
    EXPECT_EQ(kitchen.posY, 0.75f);
    EXPECT_EQ(kitchen.size, 1.5f);
    EXPECT_EQ(kitchen.yRotOffset, 90.0f);
    EXPECT_TRUE(kitchen.showLabel);
    EXPECT_EQ(kitchen.idType, "fpr");
    EXPECT_EQ(kitchen.idName, "Render");
    // The target is a pair of slugs: render fpr-b within group sg-lobby, which is the second
    // render of the first group.
    EXPECT_EQ(kitchen.dataTarget, "fpr-b");
    EXPECT_EQ(kitchen.dataTargetGroup, "sg-lobby");
    const Floorplan_HS& bare = (*vre.floorplans_hs)[1];
    EXPECT_EQ(bare.posX, 0.5f);
    // The hotspot has a position on one axis and 0 on the other.
    EXPECT_EQ(bare.posY, 0.0f);
    // Missing texts stay absent and the flag is false, so a hotspot with little more than a
    // position is kept and not dropped.
    EXPECT_FALSE(bare.labelOut.has_value());
    EXPECT_FALSE(bare.idType.has_value());
    EXPECT_FALSE(bare.showLabel);
}
