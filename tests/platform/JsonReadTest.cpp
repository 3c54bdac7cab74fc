/*
 * Checks how single JSON values convert to C++ types and how values are looked up by key. A
 * conversion yields a status and a value, and four statuses separate a good value, an absent one,
 * a wrong kind and a number that does not fit. Most conversion tests are tables handed to one
 * templated checker, which parses each text and compares the outcome. The later tests build on the
 * same conversions for lookup by key, for fallback values and for pointers to nested arrays and
 * objects.
 */
#include "platform/JsonRead.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <locale>

using platform::Json;
using platform::JsonAs;
using platform::JsonNumbers;
using platform::JsonReadStatus;

namespace {

constexpr auto Ok = JsonReadStatus::Ok;
constexpr auto Absent = JsonReadStatus::Absent;
constexpr auto WrongType = JsonReadStatus::WrongType;
constexpr auto OutOfRange = JsonReadStatus::OutOfRange;
constexpr auto Strict = JsonNumbers::Strict;
constexpr auto Text = JsonNumbers::AcceptText;

// One conversion: the JSON text, whether numbers may come as text, and the expected outcome. The
// value is compared only when the status is Ok, so the value in a failing row is just a filler.
template <class T>
struct Row {
    const char* json;
    JsonNumbers numbers;
    JsonReadStatus status;
    T value;
};

template <class T>
void CheckRows(std::initializer_list<Row<T>> rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.json) + (row.numbers == Text ? " (text accepted)" : ""));
        auto r = JsonAs<T>(Json::parse(row.json), row.numbers);
        EXPECT_EQ(r.status, row.status);
        if (row.status == Ok) {
            if constexpr (std::is_floating_point_v<T>) {
                using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
                // Floating values are compared by their bits, because == treats -0.0 and 0.0 as
                // equal and would miss a lost sign.
                EXPECT_EQ(std::bit_cast<Bits>(r.value), std::bit_cast<Bits>(row.value));
            } else {
                EXPECT_EQ(r.value, row.value);
            }
        }
    }
}

}  // namespace

TEST(JsonReadTest, Int32) {
    // A number written with a fraction is accepted when it is whole: 4.0 gives 4, while 4.5 is a
    // wrong type and is not rounded. One past either limit, such as 2147483648, is out of range
    // instead of wrapping. Text follows the same rules but must be a number from end to end, so a
    // leading space or a trailing letter is refused.
    CheckRows<std::int32_t>({
        {"4", Strict, Ok, 4},
        {"4.0", Strict, Ok, 4},
        {"-0.0", Strict, Ok, 0},
        {"4.5", Strict, WrongType, 0},
        {"2147483647", Strict, Ok, 2147483647},
        {"-2147483648", Strict, Ok, std::numeric_limits<std::int32_t>::min()},
        {"2147483648", Strict, OutOfRange, 0},
        {"-2147483649", Strict, OutOfRange, 0},
        {"18446744073709551615", Strict, OutOfRange, 0},
        {"1e20", Strict, OutOfRange, 0},
        {"2147483648.0", Strict, OutOfRange, 0},
        {"true", Strict, WrongType, 0},
        {"\"4\"", Strict, WrongType, 0},
        {"\"4\"", Text, Ok, 4},
        {"\"-17\"", Text, Ok, -17},
        {"\"4.0\"", Text, Ok, 4},
        {"\"4.5\"", Text, WrongType, 0},
        {"\"99999999999\"", Text, OutOfRange, 0},
        {"\" 4\"", Text, WrongType, 0},
        {"\"4x\"", Text, WrongType, 0},
        {"\"\"", Text, WrongType, 0},
        {"[4]", Text, WrongType, 0},
    });
}

TEST(JsonReadTest, Int64) {
    // 9223372036854775808 is one above the signed maximum yet fits an unsigned 64-bit integer, so
    // the range has to be checked before the value is made signed; a plain cast would turn it into
    // the minimum.
    CheckRows<std::int64_t>({
        {"9223372036854775807", Strict, Ok, std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", Strict, Ok, std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", Strict, OutOfRange, 0},
        {"9.3e18", Strict, OutOfRange, 0},
        {"1700000000123", Strict, Ok, 1700000000123},
        {"\"1700000000123\"", Text, Ok, 1700000000123},
    });
}

TEST(JsonReadTest, FloatIs32Bit) {
    // Overflow and underflow are treated differently: 1e39 is out of range, but 1e-50, too small
    // for a float, is accepted as 0. Precision loss is no error either, so the largest unsigned
    // 64-bit integer is rounded to the nearest float. The texts "nan" and "inf" do not count as
    // numbers.
    CheckRows<float>({
        {"2.5", Strict, Ok, 2.5f},
        {"0.1", Strict, Ok, 0.1f},
        {"-0.0", Strict, Ok, -0.0f},
        {"4", Strict, Ok, 4.0f},
        {"18446744073709551615", Strict, Ok, 18446744073709551615.0f},
        {"3.4028234663852886e38", Strict, Ok, std::numeric_limits<float>::max()},
        {"1e39", Strict, OutOfRange, 0},
        {"-1e39", Strict, OutOfRange, 0},
        {"1e-50", Strict, Ok, 0.0f},
        {"\"2.5\"", Strict, WrongType, 0},
        {"\"2.5\"", Text, Ok, 2.5f},
        {"\"-3\"", Text, Ok, -3.0f},
        {"\"2,5\"", Text, WrongType, 0},
        {"\"1e39\"", Text, OutOfRange, 0},
        {"\"nan\"", Text, WrongType, 0},
        {"\"inf\"", Text, WrongType, 0},
        {"false", Text, WrongType, 0},
        {"null", Text, WrongType, 0},
    });
}

TEST(JsonReadTest, DoubleBoolAndText) {
    CheckRows<double>({
        {"1e300", Strict, Ok, 1e300},
        {"0.1", Strict, Ok, 0.1},
        {"\"1e300\"", Text, Ok, 1e300},
        {"\"1e400\"", Text, OutOfRange, 0},
        {"\"x\"", Text, WrongType, 0},
    });
    // Accepting text concerns numbers only: a bool is still not read from "true" or from 1, and
    // below a string is not made from 5.
    CheckRows<bool>({
        {"true", Strict, Ok, true},
        {"false", Text, Ok, false},
        {"1", Text, WrongType, false},
        {"\"true\"", Text, WrongType, false},
    });
    CheckRows<std::string>({
        {"\"x\"", Strict, Ok, "x"},
        {"\"\"", Strict, Ok, ""},
        {"5", Text, WrongType, ""},
        {"{}", Strict, WrongType, ""},
    });
}

TEST(JsonReadTest, NumberTextIgnoresTheGlobalLocale) {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The new locale owns the facet and deletes it with its last user, so there is no delete here.
    std::locale saved = std::locale::global(std::locale(std::locale::classic(), new Comma));
    auto fromText = JsonAs<float>(Json("2.5"), Text);
    auto fromNumber = JsonAs<float>(Json::parse("2.5"));
    // The global locale is shared by the whole process, so it is put back before the checks;
    // otherwise later tests would run with a decimal comma.
    std::locale::global(saved);
    EXPECT_EQ(fromText.status, Ok);
    EXPECT_EQ(fromText.value, 2.5f);
    EXPECT_EQ(fromNumber.value, 2.5f);
}

TEST(JsonReadTest, PresenceMeansAKeyWithANonNullValue) {
    const Json object = Json::parse(R"({"a":1,"n":null,"s":"","o":{},"l":[]})");
    struct Case {
        const Json& container;
        const char* key;
        bool present;
    };
    const Json array = Json::parse(R"([1])");
    // Empty text, object and list all count as present; only null and a missing key do not. Keys
    // are case-sensitive, and asking an array for a key answers "not present" instead of throwing.
    const Case cases[] = {
        {object, "a", true},  {object, "s", true},  {object, "o", true}, {object, "l", true},
        {object, "n", false}, {object, "x", false}, {object, "A", false}, {array, "a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(platform::JsonHas(c.container, c.key), c.present);
        EXPECT_EQ(platform::JsonFind(c.container, c.key) != nullptr, c.present);
    }
    EXPECT_EQ(platform::JsonGet<float>(object, "n").status, Absent);
    EXPECT_EQ(platform::JsonGet<float>(object, "x").status, Absent);
    EXPECT_EQ(platform::JsonGet<float>(object, "s").status, WrongType);
}

TEST(JsonReadTest, FallbackWhenAbsentNullWrongKindOrOutOfRange) {
    const Json o = Json::parse(R"({"rate":8,"n":null,"text":"hi","big":1e39,"num":"2.5","flag":true})");
    // The type of the fallback selects the type to read, so the same entry can succeed or fall
    // back depending on the last argument.
    EXPECT_EQ(platform::JsonGetOr(o, "rate", 4), 8);
    EXPECT_EQ(platform::JsonGetOr(o, "missing", 4), 4);
    EXPECT_EQ(platform::JsonGetOr(o, "n", 4), 4);
    EXPECT_EQ(platform::JsonGetOr(o, "text", 4), 4);
    EXPECT_EQ(platform::JsonGetOr(o, "big", 4.0f), 4.0f);
    // As a double 1e39 fits and is returned; as a float, one line above, it did not and the
    // fallback came back.
    EXPECT_EQ(platform::JsonGetOr(o, "big", 4.0), 1e39);
    EXPECT_EQ(platform::JsonGetOr(o, "num", 1.0f), 1.0f);
    EXPECT_EQ(platform::JsonGetOr(o, "num", 1.0f, Text), 2.5f);
    EXPECT_EQ(platform::JsonGetOr(o, "flag", false), true);
    // The number 8 is no bool, so the fallback false is returned instead of a truth value made
    // from 8.
    EXPECT_EQ(platform::JsonGetOr(o, "rate", false), false);
    EXPECT_EQ(platform::JsonGetOr(o, "rate", std::int64_t{1}), 8);
    // A literal fallback text must pick the text overload, not bool.
    static_assert(std::is_same_v<decltype(platform::JsonGetOr(o, "text", "")), std::string>);
    EXPECT_EQ(platform::JsonGetOr(o, "text", "none"), "hi");
    EXPECT_EQ(platform::JsonGetOr(o, "rate", "none"), "none");
    EXPECT_EQ(platform::JsonGetOr(o, "n", std::string_view("none")), "none");
}

TEST(JsonReadTest, ArraysAndObjectsByKey) {
    const Json o = Json::parse(R"({"list":[1,2],"obj":{"a":1},"n":null})");
    auto list = platform::JsonGetArray(o, "list");
    ASSERT_TRUE(list);
    EXPECT_EQ(list.value->size(), 2u);
    EXPECT_EQ(platform::JsonGetArray(o, "obj").status, WrongType);
    EXPECT_EQ(platform::JsonGetArray(o, "n").status, Absent);
    auto obj = platform::JsonGetObject(o, "obj");
    ASSERT_TRUE(obj);
    // The result is the address of the nested object inside the document, not a copy, so it is
    // usable only as long as the document lives and that entry stays in place.
    EXPECT_EQ(obj.value, &o["obj"]);
    EXPECT_EQ(platform::JsonGetObject(o, "list").status, WrongType);
    EXPECT_EQ(platform::JsonGetObject(o, "none").status, Absent);
}
