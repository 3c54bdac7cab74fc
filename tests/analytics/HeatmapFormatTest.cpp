/*
 * Checks the arithmetic and text forms that heatmap samples pass through: ray hit to cubemap pixel
 * number, service rate to whole number, slug trimming, and the CSV and JSON forms of a sample.
 * Tables pair inputs with exact expected results. The CSV and JSON tests share a fixture that
 * swaps the process locale, so a number formatted by locale shows up as a text mismatch. The last
 * test follows one cache through taking, requeueing and trimming.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>

#include "analytics/CubemapIndex.h"
#include "analytics/HACache.h"
#include "analytics/HAFact.h"
#include "analytics/ZAHeatmapAnalytics.h"

using analytics::CubemapIndex;
using analytics::HACache;
using analytics::HAFact;
using analytics::ZAHeatmapAnalytics;

namespace {

constexpr int R = 1536;

TEST(CubemapIndexTest, FaceCodesAndFlips) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int triangle;
        float u, v;
        std::int32_t expected;
    };
    // An index packs x + R * (y + R * code). On the faces mirrored in x, u = 0.25 gives x = 1536 -
    // 384 = 1152. The edges are not clamped, so x or y can reach R and carry into the next row or
    // image. A non-finite coordinate gives -1.
    const Case cases[] = {
        {0, 0.25f, 0.5f, 1152 + R * (768 + R * 5)},             // mesh face 0 is image 5, mirrored in x
        {1151, 0.25f, 0.5f, 1152 + R * (768 + R * 5)},          // last triangle of face 0
        {1152, 0.25f, 0.5f, 1152 + R * (768 + R * 0)},          // face 1 is image 0
        {2 * 1152, 0.0f, 0.0f, R + R * (0 + R * 4)},            // u = 0 on a flipped face: one past the last column
        {3 * 1152 + 5, 1.0f, 1.0f, 0 + R * (R + R * 1)},
        {4 * 1152, 0.25f, 0.5f, 384 + R * (768 + R * 2)},       // face 4 mirrors in y instead
        {5 * 1152 + 1151, 0.25f, 0.5f, 384 + R * (768 + R * 3)},
        {6 * 1152, 0.25f, 0.5f, 384 + R * (768 - R)},           // beyond the sixth face: code -1
        {0, nan, 0.5f, -1},
        {0, 0.5f, std::numeric_limits<float>::infinity(), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CubemapIndex::FromHit(c.triangle, c.u, c.v), c.expected) << c.triangle << " " << c.u << " " << c.v;
    }
    // Single-precision products: a coordinate just under a pixel edge stays in its pixel.
    const float justUnder = std::nextafter(1.0f / 3.0f, 0.0f);
    // v = 0 puts y at R on this face, so the remainder by R leaves x alone. justUnder * 1536 is
    // about 511.99997 and must truncate to 511; rounding on the way would give 512.
    EXPECT_EQ(CubemapIndex::FromHit(4 * 1152, justUnder, 0.0f) % R, static_cast<int>(justUnder * static_cast<float>(R)));
}

TEST(HeatmapRulesTest, RatesFromTheService) {
    struct Case {
        float rate;
        std::int32_t expected;
    };
    // The fraction is cut towards zero. NaN, infinity and values outside the 32-bit range give 0,
    // since C++ leaves their direct conversion to int undefined; 2147483520 is the largest float
    // below 2^31 and still passes.
    const Case cases[] = {{2.9f, 2},
                          {4.0f, 4},
                          {0.5f, 0},
                          {-3.7f, -3},
                          {std::numeric_limits<float>::quiet_NaN(), 0},
                          {std::numeric_limits<float>::infinity(), 0},
                          {3e9f, 0},
                          {2147483520.0f, 2147483520}};
    for (const Case& c : cases) EXPECT_EQ(ZAHeatmapAnalytics::RateFromService(c.rate), c.expected) << c.rate;
}

TEST(HeatmapRulesTest, SlugPrefixIsRemovedOnlyFromLongSlugs) {
    struct Case {
        const char* slug;
        const char* expected;
    };
    // The prefix has 9 characters, so the first two rows have 9 + 2 = 11 and 9 + 3 = 12 and stand
    // on either side of the length limit.
    const Case cases[] = {
        {"126373_-_ab", "126373_-_ab"},                   // 11 characters: kept
        {"126373_-_abc", "abc"},                          // 12: removed
        {"x126373_-_y126373_-_z", "xyz"},                 // every occurrence
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},  // 11 characters, 22 bytes
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ZAHeatmapAnalytics::SampleSlug(c.slug), c.expected) << c.slug;
}

// A decimal comma and grouping, as under a German locale.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The byte 3 means groups of three digits: a stream using this facet would write 1767225600000
    // as 1.767.225.600.000.
    std::string do_grouping() const override { return "\3"; }
};

// The numbers in the rows and the cache file do not follow the process
// locale: the C++ global locale gets a decimal comma, and the C locale is
// German too where that locale is installed.
class HeatmapFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A later setlocale call may overwrite the returned buffer, so the name is copied before
        // the loop changes the locale.
        previous_ = std::setlocale(LC_ALL, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"}) {
            if (std::setlocale(LC_ALL, name)) break;
        }
        // The new locale owns the facet and deletes it together with the last locale that refers
        // to it.
        std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    }
    void TearDown() override {
        std::setlocale(LC_ALL, previous_.c_str());
        std::locale::global(std::locale::classic());
    }
    std::string previous_;
};

TEST_F(HeatmapFormatTest, CsvRows) {
    struct Case {
        float pitch, yaw;
        const char* numbers;
    };
    // Angles get at most 7 significant digits: 359.99997 rounds to 360 and 123.456789 to 123.4568.
    // Small values use a capital E, unlike in the cache file.
    const Case cases[] = {{10.5f, 200.25f, "10.5,200.25"},
                          {1e-5f, 0.0f, "1E-05,0"},
                          {359.99997f, 359.9999f, "360,359.9999"},
                          {123.456789f, 0.1f, "123.4568,0.1"}};
    for (const Case& c : cases) {
        const HAFact f{"ab", "s1", 999, 42, c.pitch, c.yaw};
        EXPECT_EQ(f.ToCsvString(), std::string("ab,s1,999,42,") + c.numbers + "\n");
    }
    const std::vector<HAFact> two = {{"a", "s", 1, 2, 3.0f, 4.0f}, {"b", "t", 1767225600000, -1, 0.5f, 90.0f}};
    EXPECT_EQ(HAFact::Convert2CSV(two), "a,s,1,2,3,4\nb,t,1767225600000,-1,0.5,90\n");
    EXPECT_EQ(HAFact::Convert2CSV({}), "");
}

TEST_F(HeatmapFormatTest, CacheFileRoundTripAndDamagedFiles) {
    const std::vector<HAFact> facts = {{"ab", "s1", 999, 42, 10.5f, 200.25f},
                                       {"q\"uote", "s2", 1767225600123, 7, 0.1f, 1e-5f}};
    const std::string text = HACache::ToJson(facts);
    // Floats are written with just enough digits to read back as the same float, 0.1 and not
    // 0.10000000149, so the facts compare equal after the round trip.
    EXPECT_EQ(text, R"js({"cacheArray":[{"fpr_slug":"ab","session_id":"s1","timestamp":999,"pixel_idx":42,"pitch":10.5,"yaw":200.25},)js"
                    R"js({"fpr_slug":"q\"uote","session_id":"s2","timestamp":1767225600123,"pixel_idx":7,"pitch":0.1,"yaw":1e-05}]})js");
    const auto back = HACache::FromJson(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, facts);
    EXPECT_EQ(HACache::ToJson({}), R"js({"cacheArray":[]})js");

    struct Case {
        const char* text;
        bool readable;
        std::size_t count;
    };
    // Unknown keys are skipped, and missing fields or a missing or null array are accepted. Broken
    // JSON, a wrong type at a known key, a number too large for its field and bytes that are not
    // UTF-8 make the whole file unreadable, which differs from a readable file with no samples.
    const Case cases[] = {
        {R"js({"cacheArray":[]})js", true, 0},
        {R"js({"other":[1,{"x":[2]}],"cacheArray":[{"fpr_slug":"a","extra":{"n":[1]},"pitch":1}]})js", true, 1},
        {R"js({})js", true, 0},
        {R"js({"cacheArray":null})js", true, 0},
        {"", false, 0},
        {R"js({"cacheArray":[{"fpr_slug":"a","session_id":"s","timestamp":1,"pixel)js", false, 0},
        {R"js([{"fpr_slug":"a"}])js", false, 0},
        {R"js({"cacheArray":[1]})js", false, 0},
        {R"js({"cacheArray":{"fpr_slug":"a"}})js", false, 0},
        {R"js({"cacheArray":[{"timestamp":"soon"}]})js", false, 0},
        {R"js({"cacheArray":[{"pixel_idx":99999999999}]})js", false, 0},
        {"{\"cacheArray\":[{\"fpr_slug\":\"\xff\"}]}", false, 0},
    };
    for (const Case& c : cases) {
        const auto parsed = HACache::FromJson(c.text);
        EXPECT_EQ(parsed.has_value(), c.readable) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->size(), c.count) << c.text;
        }
    }
}

TEST(HACacheTest, TakeTrimAndRequeueKeepOrder) {
    HACache cache;
    for (int i = 0; i < 10; ++i) cache.Append({"s", "x", i, i, 0, 0});
    auto taken = cache.TakeOldest(4);
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken.front().timestamp, 0);
    cache.Append({"s", "x", 10, 10, 0, 0});
    cache.AppendAll(std::move(taken));  // behind the newer sample
    // The cache now holds 4 to 9, then 10, then 0 to 3: 11 samples. Trimming to 6 drops 4 to 8
    // from the front, so it goes by position and not by timestamp.
    const auto copy = cache.TrimAndCopy(6);
    ASSERT_EQ(copy.size(), 6u);
    EXPECT_EQ(copy.front().timestamp, 9);
    EXPECT_EQ(copy[1].timestamp, 10);
    EXPECT_EQ(copy.back().timestamp, 3);
    // The trim changed the cache itself and not just the copy. Asking for more than it holds
    // returns what there is.
    EXPECT_EQ(cache.TakeOldest(100).size(), 6u);
    EXPECT_TRUE(cache.Empty());
}

}  // namespace
