/*
 * Fills FPRV2 renders from literal JSON and checks the fields that result: video type and playback
 * mode, face urls, hotspots, adjacency and markups, then the names and versioned slugs built from
 * them. A case calls ParseJSON or one of its partial forms (ParseJSONVideo, ParseJSONYW,
 * ParseJSONMarkup) and reads the render's public members. Failing input must end in ParseError
 * while whatever was read before the fault stays. FPRV2 also has static settings that outlive a
 * render, so the fixture resets them around each test.
 */
#include "content/FPRV2.h"

#include <locale>

#include <gtest/gtest.h>

#include "engine/Debug.h"

using namespace content;
using engine::LogLevel;
using BT = FPRV2::BUNDLE_TYPE;
using PM = FPRV2::PLAYBACK_MODE;

namespace {

Json J(const char* text) { return Json::parse(text); }

// The reset runs on both sides: before, so that a test does not depend on what ran earlier in the
// process, and after, so that its own settings do not reach later tests.
class FPRV2Test : public ::testing::Test {
protected:
    void SetUp() override { FPRV2::ResetVideoSettings(); }
    void TearDown() override { FPRV2::ResetVideoSettings(); }
};

}  // namespace

TEST_F(FPRV2Test, VideoFieldsTable) {
    // startType is what the render holds before the parse; the other fields are expected
    // afterwards. placeholderFaces means that all twelve face urls equal blankFaceUrl, and false
    // means that all twelve are empty.
    struct Row {
        const char* json;
        BT startType;
        BT type;
        PM mode;
        bool placeholderFaces;
    };
    // A bundle with a missing or empty format ends as GEO_3D, but an unknown format such as "cube"
    // gives NA instead of falling back to it. An unknown mode such as "bounce" ends as LOOP.
    // Letter case does not matter for the mode: "ONCE" and "once" give the same result. With no
    // keys at all, type and mode stay as they were.
    const Row rows[] = {
        {R"({"unity_bundle": "u"})", BT::NA, BT::GEO_3D, PM::LOOP, true},
        {R"({"unity_bundle": "u", "video_format": "SBS"})", BT::NA, BT::VID_180x180_3DH, PM::LOOP, true},
        {R"({"unity_bundle": "u", "video_format": "Stacked", "video_playback_mode": "ONCE"})", BT::NA, BT::VID_3DV,
         PM::ONCE, true},
        {R"({"unity_bundle": "u", "video_format": "cube", "video_playback_mode": "bounce"})", BT::NA, BT::NA, PM::LOOP,
         true},
        {R"({"unity_bundle": "u", "video_format": "", "video_playback_mode": "jump"})", BT::NA, BT::GEO_3D, PM::JUMP,
         true},
        {R"({"video_format": "mono"})", BT::NA, BT::VID_MONO360, PM::LOOP, false},
        {R"({})", BT::VID_3DV, BT::VID_3DV, PM::ONCE, false},
        {R"({"video_playback_mode": "once"})", BT::NA, BT::NA, PM::ONCE, false},
    };
    for (const Row& row : rows) {
        FPRV2 render;
        render.bundleType = row.startType;
        // Only the empty-object row starts with a type. ONCE differs from the LOOP that rows
        // without a mode end with, so an unwanted reset would show.
        if (row.startType != BT::NA) render.playbackMode = PM::ONCE;  // kept when nothing says otherwise
        render.ParseJSONVideo(J(row.json));
        EXPECT_EQ(render.bundleType, row.type) << row.json;
        EXPECT_EQ(render.playbackMode, row.mode) << row.json;
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(render.FaceUrl(i), row.placeholderFaces ? FPRV2::blankFaceUrl : "") << row.json << " face " << i;
        }
    }
}

// Keys and fields are crossed: the JSON face "right" lands in ll_signed_url and "left" in
// lr_signed_url. The left face was sent without a url and must stay empty, although a bundle
// without faces fills all twelve with blankFaceUrl.
TEST_F(FPRV2Test, BundleKeepsFacesItAlreadyHas) {
    FPRV2 render;
    render.ParseJSON(J(R"({"ziview": {"left_eye": {"right": {"signed_url": "L"}, "left": {}, "top": {}, "bottom": {},
                          "front": {}, "back": {}}}, "unity_bundle": "u"})"));
    EXPECT_EQ(render.ll_signed_url, "L");
    EXPECT_EQ(render.lr_signed_url, "");
    EXPECT_EQ(render.ab_url, "u");
}

// Both targets start as "old", so a parse that merely skipped an absent target would fail here.
// Sending only the render target must clear the other one.
TEST_F(FPRV2Test, JumpTargetTextsDefaultToEmpty) {
    FPRV2 render;
    render.transitionDestSGSlug = "old";
    render.transitionDestFprSlug = "old";
    render.ParseJSONVideo(J(R"({"video_jump_to_fpr": {"slug": "fpr-x"}})"));
    EXPECT_EQ(render.transitionDestSGSlug, "");
    EXPECT_EQ(render.transitionDestFprSlug, "fpr-x");
}

// The slug is the same in both halves; only debugBundleUrl changes. Without it the sent bundle "u"
// stays and nothing is logged. With it the render gets that address and type GEO_3D, even though
// its JSON sends no bundle, and a warning is written.
TEST_F(FPRV2Test, DebugBundleOverrideOnlyWithAnAddress) {
    engine::ScopedLogCapture log;
    FPRV2 render;
    render.ParseJSON(J(R"({"slug": "wxZBA7DxqT", "unity_bundle": "u"})"));
    EXPECT_EQ(render.ab_url, "u");
    EXPECT_FALSE(log->Contains("AB DEBUG INJECTION"));

    FPRV2::debugBundleUrl = "https://cdn.test/debug.vab";
    FPRV2 other;
    other.ParseJSON(J(R"({"slug": "wxZBA7DxqT"})"));
    EXPECT_EQ(other.ab_url, "https://cdn.test/debug.vab");
    EXPECT_EQ(other.bundleType, BT::GEO_3D);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "AB DEBUG INJECTION  HACK"));
}

TEST_F(FPRV2Test, AdjacencyLabelIsRequiredOnlyInTheFullParse) {
    // There is no label_output here, which ParseJSON demands and ParseJSONYW does not. The throw
    // comes after the slug was read, so "s" stays, and the failing entry is not added to the
    // array.
    const char* json = R"({"slug": "s", "fpr_adjacency_data": [{"id": "g", "x": 1, "y": 2, "z": 3, "ground": true}]})";
    FPRV2 full;
    EXPECT_THROW(full.ParseJSON(J(json)), ParseError);
    EXPECT_EQ(full.slug, "s");
    EXPECT_EQ(CountOf(full.fprAdjData), 0u);

    FPRV2 details;
    details.ParseJSONYW(J(json));
    ASSERT_EQ(CountOf(details.fprAdjData), 1u);
    const FPRv2_AdjData& adj = (*details.fprAdjData)[0];
    EXPECT_FALSE(adj.label.has_value());
    // The JSON sends no theme, so this is the default.
    EXPECT_EQ(adj.theme, "light");
    EXPECT_TRUE(adj.isGround);
    // The overrides swap and negate the coordinates: z 3 gives overrX -3 and x 1 gives overrZ -1.
    // Three different inputs make a mix-up visible.
    EXPECT_EQ(adj.overrX, -3.0f);
    EXPECT_EQ(adj.overrZ, -1.0f);

    // The full parse does not read the ground flag from its first reading, but
    // its details step reads the array again.
    FPRV2 labelled;
    labelled.ParseJSON(J(R"({"fpr_adjacency_data": [{"id": "g", "x": 1, "y": 2, "z": 3, "label_output": "L",
                            "ground": true}]})"));
    EXPECT_TRUE((*labelled.fprAdjData)[0].isGround);
}

TEST_F(FPRV2Test, MissingRequiredKeysStopTheParse) {
    struct Row {
        const char* what;
        const char* json;
    };
    // The faults are missing keys, values of the wrong JSON kind and a number out of range. The
    // first row sends five faces as empty objects and omits "back", so the key is required even
    // where its content is not. 1e39 fits a double but exceeds the largest float, about 3.4e38,
    // and must be refused rather than turn into infinity.
    const Row rows[] = {
        {"face key of a sent eye",
         R"({"ziview": {"right_eye": {"right": {}, "left": {}, "top": {}, "bottom": {}, "front": {}}}})"},
        {"spot without id", R"({"audio_hotspots": [{"instance_id": "i", "x": 1, "y": 1, "z": 1}]})"},
        {"spot without z", R"({"text_annotation_hotspots": [{"id": "t", "x": 1, "y": 1}]})"},
        {"adjacency without id", R"({"fpr_adjacency_data": [{"x": 1, "y": 1, "z": 1, "label_output": "l"}]})"},
        {"text note without x", R"({"text_markups": [{"y": 1, "z": 1}]})"},
        {"slug of wrong kind", R"({"slug": 5})"},
        {"number sent as text", R"({"asset_version": "2"})"},
        {"truth value of wrong kind",
         R"({"fpr_adjacency_data": [{"id": "g", "x": 1, "y": 1, "z": 1, "label_output": "l", "ground": "yes"}]})"},
        {"number beyond a float", R"({"starting_direction_yaw": 1e39})"},
        {"eye of wrong kind", R"({"ziview": {"left_eye": []}})"},
    };
    for (const Row& row : rows) {
        FPRV2 render;
        EXPECT_THROW(render.ParseJSON(J(row.json)), ParseError) << row.what;
    }

    // Every key of a drawing markup is required.
    for (const char* key : {"id", "x", "y", "aspect", "width", "height", "pitch", "yaw", "svg"}) {
        // Built anew on each pass, so that exactly one key is missing after the erase.
        Json markup = J(R"({"id": "m", "x": 1, "y": 2, "aspect": 1, "width": 2, "height": 3, "pitch": 4, "yaw": 5,
                           "svg": "<svg/>"})");
        markup.erase(key);
        FPRV2 render;
        EXPECT_THROW(render.ParseJSONMarkup(Json{{"markups", Json::array({markup})}}), ParseError) << key;
    }
}

TEST_F(FPRV2Test, AFailingEntryKeepsWhatWasReadBefore) {
    // Nothing is rolled back on a throw. The left eye lacks "top", so the parse stops inside it:
    // the slug, the version and the two faces already read remain, and the audio hotspots are
    // still null.
    FPRV2 render;
    EXPECT_THROW(render.ParseJSON(J(R"({
        "slug": "s", "name": "n", "asset_version": 3,
        "ziview": {"left_eye": {"right": {"signed_url": "R"}, "left": {"signed_url": "L"}}},
        "audio_hotspots": [{"id": "a", "x": 1, "y": 1, "z": 1}]})")),
                 ParseError);
    EXPECT_EQ(render.slug, "s");
    EXPECT_EQ(render.assetVer, 3.0f);
    EXPECT_EQ(render.ll_signed_url, "R");
    EXPECT_EQ(render.lr_signed_url, "L");
    EXPECT_EQ(render.fprAudspots, nullptr);  // never reached

    // Entries are added one at a time. The third has neither y nor z, so "a" and "b" stay and the
    // half-read "c" is left out.
    FPRV2 spots;
    EXPECT_THROW(spots.ParseJSONYW(J(R"({"image_asset_hotspots": [
        {"id": "a", "x": 1, "y": 1, "z": 1}, {"id": "b", "x": 1, "y": 1, "z": 1}, {"id": "c", "x": 1}]})")),
                 ParseError);
    ASSERT_EQ(CountOf(spots.fprImagespots), 2u);
    EXPECT_EQ((*spots.fprImagespots)[1].id, "b");
}

TEST_F(FPRV2Test, OptionalKeysLeaveFieldsAsTheyWere) {
    // The fields get values of their own first, because on a fresh render "left alone" and "set to
    // the default" would look the same.
    FPRV2 render;
    render.name = "kept";
    render.assetVer = 4;
    render.ambient_audio = "old";
    render.ambient_audio_mode = "once";
    // Compared by pointer below, so replacing it with another array of equal content would fail
    // too.
    auto markups = MakeArray<FPRv2_Markup>(1);
    render.fprMarkups = markups;
    render.ParseJSON(J(R"({"name": null, "markups": [], "text_markups": null})"));
    EXPECT_EQ(render.name, "kept");
    EXPECT_EQ(render.assetVer, 4.0f);
    EXPECT_EQ(render.fprMarkups, markups);
    EXPECT_EQ(render.fprTextMarkups, nullptr);
    // Ambient audio is not optional in that sense: absent means none.
    EXPECT_EQ(render.ambient_audio, "");
    EXPECT_EQ(render.ambient_audio_mode, "");
}

TEST_F(FPRV2Test, SlugWithVersionTable) {
    struct Row {
        float version;
        const char* expected;
    };
    // The version is appended only above 1: -1, 0 and 1 all give "abc", while 1.5 gives "abc1.5".
    // Whole versions carry no decimal part, so 10 gives "abc10". Both values of the argument must
    // agree for each row.
    const Row rows[] = {{-1, "abc"}, {0, "abc"}, {1, "abc"}, {1.5f, "abc1.5"}, {2, "abc2"},
                        {2.5f, "abc2.5"}, {10, "abc10"}};
    for (const Row& row : rows) {
        FPRV2 render;
        render.slug = "abc";
        render.assetVer = row.version;
        EXPECT_EQ(render.GetSlugWithVer(true), row.expected) << row.version;
        EXPECT_EQ(render.GetSlugWithVer(false), row.expected) << row.version;
    }
}

namespace {

// Under this facet a stream would write 2.5 as "2,5" and 1234 as "1.234". The grouping "\3" is a
// character of value 3, the group size, and not the digit '3'.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

}  // namespace

TEST_F(FPRV2Test, VersionTextIgnoresTheGlobalLocale) {
    // The new locale owns the facet, so nothing has to delete it. The call returns the former
    // global locale, which is put back before the expectations run.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    FPRV2 render;
    render.slug = "abc";
    render.assetVer = 2.5f;
    std::string withVersion = render.GetSlugWithVer();
    render.assetVer = 1234;
    std::string big = render.GetSlugWithVer();
    std::locale::global(previous);
    EXPECT_EQ(withVersion, "abc2.5");
    EXPECT_EQ(big, "abc1234");
}

TEST_F(FPRV2Test, FileNamesFollowTheFaceFields) {
    FPRV2 render;
    render.slug = "r";
    render.assetVer = 2;
    // This order is shared by GetFileNames and FaceUrl: ll to lb at 0 to 5, then rl to rb at 6 to
    // 11.
    const char* expected[] = {"r2_ll", "r2_lr", "r2_lu", "r2_ld", "r2_lf", "r2_lb",
                              "r2_rl", "r2_rr", "r2_ru", "r2_rd", "r2_rf", "r2_rb"};
    auto names = render.GetFileNames();
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(names[static_cast<std::size_t>(i)], expected[i]);
        // FaceUrl returns a reference, so this writes into the render. Reading the named fields
        // afterwards ties index to field, for example index 4 to lf_signed_url.
        render.FaceUrl(i) = std::string("url") + expected[i];
    }
    EXPECT_EQ(render.ll_signed_url, "urlr2_ll");
    EXPECT_EQ(render.rb_signed_url, "urlr2_rb");
    EXPECT_EQ(render.lf_signed_url, "urlr2_lf");
    // Twelve is the first index past the faces; it must throw and not wrap or return some other
    // field.
    EXPECT_THROW(render.FaceUrl(12), std::out_of_range);
}

TEST_F(FPRV2Test, SvgUnescapeTable) {
    struct Row {
        const char* sent;
        const char* stored;
    };
    // Two sequences are replaced: a backslash before a quote is dropped, and %23 becomes #. The
    // result is not scanned again: two backslashes and a quote lose one backslash and keep the
    // other, and "%2323" gives "#23". A percent sign or backslash that starts neither sequence
    // stays.
    const Row rows[] = {
        {R"(<a b=\"c\"/>)", R"(<a b="c"/>)"},
        {R"(\\")", R"(\")"},
        {"%2323", "#23"},
        {"%%233", "%#3"},
        {R"(\%23)", R"(\#)"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(UnescapeSvg(row.sent), row.stored) << row.sent;
}
