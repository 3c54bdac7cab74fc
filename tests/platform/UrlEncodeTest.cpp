/*
 * Checks percent-encoding of single strings and of form fields joined into a query.
 */
#include "platform/UrlEncode.h"

#include <gtest/gtest.h>

#include <vector>

using platform::HttpFormField;

TEST(UrlEncodeTest, KeepsOnlyUnreservedCharacters) {
    // Encoding works on bytes, so a two-byte UTF-8 letter gives two escapes. The last input passes
    // its length, since it starts with a zero byte.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"a+b", "a%2Bb"},
        {"x/y?z#w", "x%2Fy%3Fz%23w"},
        {"k=v&k2=v2", "k%3Dv%26k2%3Dv2"},
        {"100%", "100%25"},
        {".", "%2E"},  // whole dot segments would be collapsed in a path
        {"..", "%2E%2E"},
        {"...", "..."},
        {"a..b", "a..b"},
        {"\xC3\xBC\xE2\x82\xAC", "%C3%BC%E2%82%AC"},
        {std::string("\0\r\n\x7F\xFF", 5), "%00%0D%0A%7F%FF"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(platform::UrlEncode(in), out) << in;
}

TEST(UrlEncodeTest, FieldsKeepTheirOrderAndRepeats) {
    // A repeated name, an empty value and an empty name all keep their "=".
    const std::vector<HttpFormField> fields = {{"z", "1"}, {"a b", "c&d"}, {"z", ""}, {"", "v"}};
    EXPECT_EQ(platform::UrlEncodeFields(fields), "z=1&a%20b=c%26d&z=&=v");
    EXPECT_EQ(platform::UrlEncodeFields({}), "");
}
