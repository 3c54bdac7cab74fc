/*
 * Drives a reader that pulls typed values out of one JSON object through chained calls and
 * remembers the first failure. Once a read has failed, later ones do nothing, so a caller can
 * chain freely and check ok() once at the end. The tests pin which targets get written, which keep
 * their old value, and the exact error text, which opens with the record name when one is given.
 */
#include "platform/JsonFields.h"

#include <gtest/gtest.h>

using platform::Json;
using platform::JsonFields;
using platform::JsonNumbers;

namespace {

// The starting texts and the length differ from those in the JSON, so a comparison tells a field
// that was written from one the parse never reached.
struct Asset {
    std::string slug = "old-slug";
    std::string name = "old-name";
    float length = -1;
    std::string url = "old-url";
    float assetVer = 0;
};

// The order of reads is the record's: the parse stops at the first failure.
std::string ParseAsset(const Json& in, Asset& a) {
    JsonFields f(in, "AudioAsset");
    f.Required("slug", a.slug).Required("name", a.name).Required("length", a.length);
    f.Required("url", a.url).Optional("asset_version", a.assetVer);
    return f.ok() ? std::string() : f.error();
}

}  // namespace

TEST(JsonFieldsTest, StopsAtTheFirstFailureKeepingWhatWasRead) {
    struct Case {
        const char* json;
        const char* error;  // empty: the parse succeeds
        Asset expected;
    };
    // In the third row "length" is missing: slug and name are already stored, length keeps -1, and
    // url keeps "old-url" although the JSON holds "u", because it is read later. A null counts as
    // missing for a required key, and 1e39 is a valid number that exceeds the float maximum of
    // about 3.4e38.
    const Case cases[] = {
        {R"({"slug":"s","name":"n","length":3,"url":"u","asset_version":2})", "", {"s", "n", 3, "u", 2}},
        {R"({"slug":"s","name":"n","length":3,"url":"u"})", "", {"s", "n", 3, "u", 0}},
        {R"({"slug":"s","name":"n","url":"u","asset_version":2})", R"(AudioAsset: missing key "length")",
         {"s", "n", -1, "old-url", 0}},
        {R"({"slug":"s","name":null,"length":3})", R"(AudioAsset: missing key "name")",
         {"s", "old-name", -1, "old-url", 0}},
        {R"({"slug":"s","name":"n","length":"3","url":"u"})", R"(AudioAsset: "length" is not a number)",
         {"s", "n", -1, "old-url", 0}},
        {R"({"slug":"s","name":"n","length":1e39,"url":"u"})", R"(AudioAsset: "length" is out of range)",
         {"s", "n", -1, "old-url", 0}},
        {R"({"slug":"s","name":"n","length":3,"url":"u","asset_version":"2"})",
         R"(AudioAsset: "asset_version" is not a number)", {"s", "n", 3, "u", 0}},
        {R"({"slug":5})", R"(AudioAsset: "slug" is not a text)", {"old-slug", "old-name", -1, "old-url", 0}},
        {R"(["slug"])", "AudioAsset: not a JSON object", {"old-slug", "old-name", -1, "old-url", 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        Asset a;
        EXPECT_EQ(ParseAsset(Json::parse(c.json), a), c.error);
        EXPECT_EQ(a.slug, c.expected.slug);
        EXPECT_EQ(a.name, c.expected.name);
        EXPECT_EQ(a.length, c.expected.length);
        EXPECT_EQ(a.url, c.expected.url);
        EXPECT_EQ(a.assetVer, c.expected.assetVer);
    }
}

TEST(JsonFieldsTest, OptionalFieldsKeepAbsentApartFromEmpty) {
    const Json in = Json::parse(R"({"label":"","theme":null,"rate":"4"})");
    JsonFields f(in);
    std::optional<std::string> label, theme, author;
    std::string kept = "light";
    std::int32_t rate = 0;
    // "theme" is null and read into two kinds of target: the optional ends up without a value,
    // while the plain string keeps "light".
    f.Optional("label", label).Optional("theme", theme).Optional("author", author).Optional("theme", kept);
    // The rate is the text "4", which is read as a number only because this call accepts text.
    f.Optional("rate", rate, JsonNumbers::AcceptText);
    ASSERT_TRUE(f.ok()) << f.error();
    EXPECT_EQ(label, std::optional<std::string>(""));
    EXPECT_FALSE(theme.has_value());
    EXPECT_FALSE(author.has_value());
    EXPECT_EQ(kept, "light");
    EXPECT_EQ(rate, 4);
    EXPECT_TRUE(f.Has("label"));
    EXPECT_FALSE(f.Has("theme"));
}

TEST(JsonFieldsTest, ContainersAndOwnFailures) {
    const Json in = Json::parse(R"({"groups":[{"slug":"g"}],"company":{"slug":"c"},"fpr_data":[]})");
    {
        JsonFields f(in, "VRE");
        const Json* groups = f.OptionalArray("groups");
        ASSERT_NE(groups, nullptr);
        EXPECT_EQ(groups->size(), 1u);
        EXPECT_NE(f.RequiredObject("company"), nullptr);
        EXPECT_EQ(f.OptionalArray("floorplans"), nullptr);
        EXPECT_TRUE(f.ok());
        // A null pointer alone does not tell absent from wrong: the missing "floorplans" left ok()
        // true, while "fpr_data", an array where an object is wanted, fails the whole read.
        EXPECT_EQ(f.OptionalObject("fpr_data"), nullptr);
        EXPECT_EQ(f.error(), R"(VRE: "fpr_data" is not an object)");
        EXPECT_EQ(f.OptionalArray("groups"), nullptr) << "nothing is read after a failure";
    }
    {
        JsonFields f(in, "VRE");
        EXPECT_EQ(f.RequiredArray("audio_assets"), nullptr);
        EXPECT_EQ(f.error(), R"(VRE: missing key "audio_assets")");
    }
    {
        JsonFields f(in, "SceneGroup");
        f.Fail("render 2: missing key \"x\"");
        std::string slug;
        // The first message stays; neither this call nor the read after it replaces the error.
        f.Fail("second failure");
        f.Optional("slug", slug);
        EXPECT_FALSE(f.ok());
        EXPECT_EQ(f.error(), "SceneGroup: render 2: missing key \"x\"");
    }
}
