/*
 * Converts lists of records to JSON and back, using two small record types, one nested in the
 * other. The list helpers rely on each record's own ToJson and FromJson, and pass the error of a
 * failing entry up with its index. A list may be a plain vector, or sit behind a shared pointer or
 * an optional, where no list at all is kept apart from an empty one.
 */
#include "platform/JsonRecords.h"

#include <gtest/gtest.h>

#include "platform/JsonFields.h"

using platform::Json;
using platform::JsonText;
using platform::OrderedJson;

namespace {

struct Spot {
    std::string id;
    float x = 0;
    std::optional<std::string> label;

    OrderedJson ToJson() const {
        OrderedJson out;
        out["id"] = id;
        out["x"] = x;
        out["label"] = platform::JsonOptional(label);
        return out;
    }
    bool FromJson(const Json& in, std::string& error) {
        platform::JsonFields f(in, "Spot");
        f.Required("id", id).Optional("x", x).Optional("label", label);
        error = f.error();
        return f.ok();
    }
};

struct Render {
    std::string slug;
    // Null means no list and is written as null; a pointer to an empty vector is written as [].
    std::shared_ptr<std::vector<Spot>> spots;

    OrderedJson ToJson() const {
        OrderedJson out;
        out["slug"] = slug;
        out["spots"] = platform::RecordsToJson(spots);
        return out;
    }
    bool FromJson(const Json& in, std::string& error) {
        platform::JsonFields f(in, "Render");
        f.Optional("slug", slug);
        if (!f.ok()) {
            error = f.error();
            return false;
        }
        // A missing key is passed on as a null value, which reads as no list. The contains() check
        // is needed because indexing a const object with a missing key is undefined in nlohmann's
        // library.
        return platform::RecordsFromJson(in.contains("spots") ? in["spots"] : Json(), spots, error);
    }
};

// Goes through real text, so dumping and parsing are covered as well as the record conversion.
std::vector<Render> RoundTrip(const std::vector<Render>& renders) {
    auto text = JsonText::Dump(platform::RecordsToJson(renders));
    EXPECT_TRUE(text);
    auto parsed = JsonText::Parse(*text, platform::JsonDuplicateKeys::KeepFirst);
    EXPECT_TRUE(parsed);
    std::vector<Render> back;
    std::string error;
    EXPECT_TRUE(platform::RecordsFromJson(*parsed, back, error)) << error;
    return back;
}

}  // namespace

TEST(JsonRecordsTest, ListsKeepAbsentApartFromEmptyAndKeysInFieldOrder) {
    Render absent{"a", nullptr};
    Render empty{"b", std::make_shared<std::vector<Spot>>()};
    Render two{"c", std::make_shared<std::vector<Spot>>(std::vector<Spot>{{"s1", 0.1f, std::nullopt}, {"s2", -2, ""}})};

    // The float is widened to double before it is written, so 0.1f appears as 0.10000000149011612;
    // narrowing it on the way back gives exactly 0.1f again.
    EXPECT_EQ(JsonText::Dump(two.ToJson()),
              std::optional<std::string>(
                  R"({"slug":"c","spots":[{"id":"s1","x":0.10000000149011612,"label":null},{"id":"s2","x":-2.0,"label":""}]})"));

    auto back = RoundTrip({absent, empty, two});
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].spots, nullptr);
    ASSERT_NE(back[1].spots, nullptr);
    EXPECT_TRUE(back[1].spots->empty());
    ASSERT_NE(back[2].spots, nullptr);
    ASSERT_EQ(back[2].spots->size(), 2u);
    EXPECT_EQ((*back[2].spots)[0].x, 0.1f);
    EXPECT_FALSE((*back[2].spots)[0].label.has_value());
    EXPECT_EQ((*back[2].spots)[1].label, std::optional<std::string>(""));
}

TEST(JsonRecordsTest, AFailingEntryNamesItsIndexAndKeepsTheEntriesBefore) {
    auto parsed = JsonText::Parse(R"([{"id":"a"},{"x":1},{"id":"c"}])", platform::JsonDuplicateKeys::KeepFirst);
    ASSERT_TRUE(parsed);
    std::vector<Spot> spots;
    std::string error;
    // Indexes count from zero: entry 0 is stored, entry 1 lacks its id and stops the read, and
    // entry 2 is never reached.
    EXPECT_FALSE(platform::RecordsFromJson(*parsed, spots, error));
    EXPECT_EQ(error, R"(entry 1: Spot: missing key "id")");
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_EQ(spots[0].id, "a");

    std::optional<std::vector<Spot>> maybe;
    EXPECT_FALSE(platform::RecordsFromJson(Json::parse(R"({"id":"a"})"), maybe, error));
    EXPECT_EQ(error, "not a JSON array");
    // Null is a valid way to say "no list", unlike the object just above, which is an error.
    EXPECT_TRUE(platform::RecordsFromJson(Json(), maybe, error));
    EXPECT_FALSE(maybe.has_value());
}
