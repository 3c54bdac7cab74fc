/*
 * Feeds small JSON objects to Company::ParseJSON and compares hand-filled companies with Equals,
 * with a log capture to see which warnings parsing raises.
 */
#include "content/Company.h"

#include <gtest/gtest.h>

#include "engine/Debug.h"

using namespace content;
using engine::LogLevel;

TEST(CompanyTest, ParseReadsThreeKeysAndLogsABadDate) {
    engine::ScopedLogCapture log;
    Company company;
    // The last four keys hold values unlike the defaults checked below, such as false for active,
    // so a parser that read them would fail here.
    company.ParseJSON(Json::parse(R"({"slug": "acme", "modified": "2020-13-45", "vre_opening_logo": "logo.png",
                                      "name": "Acme", "description": "d", "active": false, "created": "2020-01-01"})"));
    EXPECT_EQ(company.slug, "acme");
    // The raw text is kept even though month 13 gives no date; only dateModified falls back to the
    // minimum.
    EXPECT_EQ(company.modified, "2020-13-45");
    EXPECT_EQ(company.dateModified, MinDateTime());
    EXPECT_EQ(company.vre_opening_logo, "logo.png");
    EXPECT_EQ(company.name, "");
    EXPECT_EQ(company.description, "");
    EXPECT_TRUE(company.active);
    EXPECT_EQ(company.created, "");
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Company:ParseJSON: Error parsing modified date: 2020-13-45"));

    log.sink().Clear();
    Company dated;
    dated.ParseJSON(Json::parse(R"({"modified": "2020-01-02T00:00:00Z"})"));
    EXPECT_NE(dated.dateModified, MinDateTime());
    // The copy already has a date, which shows that JSON without "modified" leaves it alone.
    Company untouched = dated;
    untouched.ParseJSON(Json::parse(R"({"slug": "x"})"));
    EXPECT_EQ(untouched.dateModified, dated.dateModified);
    EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
}

TEST(CompanyTest, EqualsComparesModifiedOnly) {
    Company a;
    a.slug = "a";
    a.modified = "m1";
    Company b;
    b.slug = "b";
    b.modified = "m1";
    Company c;
    c.slug = "a";
    c.modified = "m2";
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_FALSE(a.Equals(&c));
    EXPECT_FALSE(a.Equals(nullptr));
}
