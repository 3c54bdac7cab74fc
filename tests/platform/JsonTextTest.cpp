/*
 * Covers the text side of JSON: parsing with a chosen rule for repeated keys, a limit on nesting,
 * and dumping in sorted or insertion order. Bad input, whether malformed text, too many levels or
 * invalid UTF-8, comes back as an empty optional with a message instead of an exception. The tests
 * run malformed and deeply nested input under both duplicate rules, since a refusal must not
 * depend on which one is chosen.
 */
#include "platform/JsonText.h"

#include <gtest/gtest.h>

using platform::Json;
using platform::JsonDuplicateKeys;
using platform::JsonText;
using platform::OrderedJson;

TEST(JsonTextTest, KeepFirstTakesTheFirstEntryOfEachKey) {
    struct Case {
        const char* text;
        const char* expected;  // compact dump, keys sorted
    };
    // The first entry wins whatever its value, so a leading null is kept over a later 1. Objects
    // are not merged: the second "a" with y is dropped whole. The rule applies separately at each
    // level, also to objects within arrays.
    const Case cases[] = {
        {R"({"a":1,"a":2})", R"({"a":1})"},
        {R"({"a":null,"a":1})", R"({"a":null})"},
        {R"({"a":{"x":1,"x":2},"a":{"y":3}})", R"({"a":{"x":1}})"},
        // Duplicates inside a dropped entry must not disturb what follows it.
        {R"({"a":1,"a":{"b":1,"b":2,"c":{"d":1}},"c":3,"c":4})", R"({"a":1,"c":3})"},
        {R"({"a":[{"x":1}],"a":[{"x":2},{"y":{"z":1}}],"b":{"x":1,"x":9}})", R"({"a":[{"x":1}],"b":{"x":1}})"},
        {R"([{"k":1,"k":2},{"k":3,"k":4}])", R"([{"k":1},{"k":3}])"},
        // The same name in different objects is no duplicate.
        {R"({"k":{"k":1},"j":{"k":2},"l":[{"k":3}]})", R"({"j":{"k":2},"k":{"k":1},"l":[{"k":3}]})"},
        {R"({"p":{"a":1},"q":{"a":2,"a":3},"r":{"a":4}})", R"({"p":{"a":1},"q":{"a":2},"r":{"a":4}})"},
        {R"({"groups":[{"slug":"g1","fprs":[{"slug":"r1","slug":"r2"}]}],"groups":[]})",
         R"({"groups":[{"fprs":[{"slug":"r1"}],"slug":"g1"}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto parsed = JsonText::Parse(c.text, JsonDuplicateKeys::KeepFirst, &error);
        ASSERT_TRUE(parsed) << error;
        EXPECT_EQ(parsed->dump(), c.expected);
    }
}

TEST(JsonTextTest, KeepLastIsNlohmannsRule) {
    auto parsed = JsonText::Parse(R"({"a":1,"a":2})", JsonDuplicateKeys::KeepLast);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->dump(), R"({"a":2})");
}

TEST(JsonTextTest, MalformedTextIsAnErrorNotAnException) {
    // Among the less obvious entries, the byte ff can never occur in UTF-8, c3 starts a two-byte
    // character that never finishes, and JSON forbids the leading zero in 01.
    const char* cases[] = {"", "   ", "{", R"({"a":})", "[1,]", "{} x", "nul", R"({"a" 1})", "\"\xff\"",
                           "\"\xc3\"", R"({"a":1,})", "01"};
    for (auto duplicates : {JsonDuplicateKeys::KeepFirst, JsonDuplicateKeys::KeepLast}) {
        for (const char* text : cases) {
            SCOPED_TRACE(text);
            std::string error;
            EXPECT_FALSE(JsonText::Parse(text, duplicates, &error));
            EXPECT_FALSE(error.empty());
        }
    }
}

namespace {

// `depth` arrays or objects inside each other, around `inner`.
std::string Nested(int depth, bool objects, const std::string& inner = "1") {
    std::string text;
    // For example, depth 2 gives [[1]] for arrays and {"k":{"k":1}} for objects.
    for (int i = 0; i < depth; ++i) text += objects ? R"({"k":)" : "[";
    text += inner;
    for (int i = 0; i < depth; ++i) text += objects ? "}" : "]";
    return text;
}

}  // namespace

TEST(JsonTextTest, NestingIsRefusedPastTheDepthLimit) {
    constexpr int kLimit = JsonText::kMaxDepth;
    struct Case {
        std::string text;
        bool accepted;
    };
    // Arrays and objects count alike, and an empty innermost object is a level too: the limit
    // minus one plus {} just fits, while the limit plus {} is one too many.
    const Case cases[] = {
        {Nested(kLimit, false), true},
        {Nested(kLimit, true), true},
        {Nested(kLimit + 1, false), false},
        {Nested(kLimit + 1, true), false},
        {Nested(kLimit - 1, false, "{}"), true},
        {Nested(kLimit, false, "{}"), false},
        // A document of a few hundred KB that would otherwise reach every dump.
        {R"({"name":)" + Nested(200000, false) + "}", false},
    };
    for (const auto& c : cases) {
        // Only the start of the text labels a failure, since the last case is about 400,000
        // characters long.
        SCOPED_TRACE(c.text.substr(0, 80));
        for (auto duplicates : {JsonDuplicateKeys::KeepFirst, JsonDuplicateKeys::KeepLast}) {
            std::string error;
            auto parsed = JsonText::Parse(c.text, duplicates, &error);
            EXPECT_EQ(parsed.has_value(), c.accepted) << error;
            if (!c.accepted) {
                EXPECT_FALSE(error.empty());
            }
        }
        // The ordered parser takes no duplicate rule but has to obey the same limit.
        EXPECT_EQ(JsonText::ParseOrdered(c.text).has_value(), c.accepted);
    }
}

TEST(JsonTextTest, BracketsInsideStringsDoNotCountAsNesting) {
    // An escaped quote does not end the string; an escaped backslash before
    // the closing quote does not escape it.
    const std::string text = R"({"a":")" + std::string(500, '[') + R"(\"]]{{","b":[["\\"]]})";
    // The real nesting is the object, the outer array of "b" and the array inside it, which makes
    // 3. The 500 brackets in the string add nothing.
    EXPECT_TRUE(JsonText::DepthWithin(text, 3));
    EXPECT_FALSE(JsonText::DepthWithin(text, 2));
    auto parsed = JsonText::Parse(text, JsonDuplicateKeys::KeepFirst);
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)["a"].get<std::string>(), std::string(500, '[') + "\"]]{{");
    EXPECT_EQ((*parsed)["b"][0][0].get<std::string>(), "\\");
}

TEST(JsonTextTest, OrderedDumpKeepsInsertionOrderByteForByte) {
    OrderedJson index;
    index["fprDeleteArrayQueue"] = OrderedJson::array({"zz", "abc"});
    index["maxQueueSize"] = 250;
    EXPECT_EQ(JsonText::Dump(index), std::optional<std::string>(R"({"fprDeleteArrayQueue":["zz","abc"],"maxQueueSize":250})"));

    OrderedJson reversed;
    reversed["z"] = 1;
    reversed["a"] = 2;
    EXPECT_EQ(JsonText::Dump(reversed), std::optional<std::string>(R"({"z":1,"a":2})"));
    // This type sorts its keys, so the order of the text is already lost after parsing and a comes
    // out before z.
    Json sorted = Json::parse(R"({"z":1,"a":2})");
    EXPECT_EQ(JsonText::Dump(sorted), std::optional<std::string>(R"({"a":2,"z":1})"));
}

TEST(JsonTextTest, DumpOfInvalidUtf8IsAnErrorNotAnException) {
    std::string error;
    // Building the value succeeds even with a bad byte; the text is only checked when it is
    // dumped.
    OrderedJson ordered = {{"item", "bad\xff"}};
    EXPECT_FALSE(JsonText::Dump(ordered, &error));
    EXPECT_FALSE(error.empty());
    Json plain = {{"item", std::string("\xc3")}};
    // The error argument may be left out, and failure then shows only in the empty result.
    EXPECT_FALSE(JsonText::Dump(plain));
}
