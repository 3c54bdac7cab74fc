/*
 * Round-trips a table through EncodeRoomTable and DecodeRoomTable, feeds the decoder input it has
 * to refuse, and checks how names are escaped into topic levels and read back out. A refusal is an
 * empty result, so those cases look only at whether a table came back. Most of the refused input
 * is packed by hand, because a RoomTable cannot hold such things as a number as key.
 */
#include <gtest/gtest.h>

#include <msgpack.hpp>

#include "platform/RoomTableCodec.h"
#include "platform/RoomTopics.h"

using namespace platform;

namespace {

// Runs write on a fresh buffer and copies the bytes out before the buffer is freed. pack_map(n)
// writes only the map header, so the callback has to add the n keys and values itself.
Bytes Pack(const std::function<void(msgpack::packer<msgpack::sbuffer>&)>& write) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> pk(buffer);
    write(pk);
    const auto* p = reinterpret_cast<const std::uint8_t*>(buffer.data());
    return Bytes(p, p + buffer.size());
}

}  // namespace

TEST(RoomTableCodec, EveryKindSurvivesTheRoundTrip) {
    // 0.25 and 0.5 have exact binary forms, so comparing the tables with == needs no tolerance.
    RoomTable inner{{"id", "m1"}, {"x", 0.25f}};
    RoomTable table{{"text", "h\xC3\xA9llo"}, {"flag", false},     {"count", RoomValue(std::int64_t{-7})},
                    {"battery_level", 0.5f}, {"presenter", 3.0}, {"args", inner},
                    {"empty", RoomTable{}}};
    const Bytes bytes = EncodeRoomTable(table);
    auto back = DecodeRoomTable(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, table);
    // The kinds themselves, not only equal numbers.
    EXPECT_TRUE(std::holds_alternative<float>(back->at("battery_level")));
    EXPECT_TRUE(std::holds_alternative<double>(back->at("presenter")));
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(back->at("count")));
    // Asserted rather than expected, because the next line dereferences the inner table.
    ASSERT_TRUE(back->at("args").table());
    EXPECT_TRUE(std::holds_alternative<float>(back->at("args").table()->at("x")));
    // A double with a whole value is written without a decimal point.
    EXPECT_EQ(ToText(*back->find_value("presenter")), "3");
}

TEST(RoomTableCodec, RefusesWhatIsNotOneBoundedWellFormedTable) {
    // Each limit is small enough for a short input to pass it by itself: 9 characters against 8, 4
    // entries against 3, 65 bytes against 64.
    RoomCodecLimits tight;
    tight.maxDepth = 2;
    tight.maxStringBytes = 8;
    tight.maxEntries = 3;
    tight.maxBytes = 64;
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The lone C3 lacks its continuation byte, and C0 AF is a two-byte spelling of a slash. 1 <<
    // 63 is one more than the largest int64. The trailing C3 is a complete value of its own, so
    // the table before it is still intact.
    const std::vector<Case> cases = {
        {"empty input", {}},
        {"not a map", Pack([](auto& pk) { pk.pack(std::string("x")); })},
        {"nesting too deep", Pack([](auto& pk) {
             // Four maps inside one another, a holding b holding c holding an empty map, where the
             // limit is two.
             pk.pack_map(1); pk.pack(std::string("a"));
             pk.pack_map(1); pk.pack(std::string("b"));
             pk.pack_map(1); pk.pack(std::string("c"));
             pk.pack_map(0);
         })},
        {"long string", Pack([](auto& pk) { pk.pack_map(1); pk.pack(std::string("k")); pk.pack(std::string(9, 'x')); })},
        {"too many entries", Pack([](auto& pk) {
             // The header announces four entries and the loop writes exactly four, so the count is
             // the only thing wrong.
             pk.pack_map(4);
             for (const char* k : {"a", "b", "c", "d"}) { pk.pack(std::string(k)); pk.pack(true); }
         })},
        {"too many bytes", Bytes(65, 0x90)},
        {"invalid UTF-8 value", Pack([](auto& pk) { pk.pack_map(1); pk.pack(std::string("k")); pk.pack(std::string("\xC3(")); })},
        {"invalid UTF-8 key", Pack([](auto& pk) { pk.pack_map(1); pk.pack(std::string("\xFF")); pk.pack(true); })},
        {"overlong UTF-8", Pack([](auto& pk) { pk.pack_map(1); pk.pack(std::string("k")); pk.pack(std::string("\xC0\xAF")); })},
        {"a number as key", Pack([](auto& pk) { pk.pack_map(1); pk.pack(1); pk.pack(true); })},
        {"nil value", Pack([](auto& pk) { pk.pack_map(1); pk.pack(std::string("k")); pk.pack_nil(); })},
        {"integer past int64", Pack([](auto& pk) { pk.pack_map(1); pk.pack(std::string("k")); pk.pack(std::uint64_t{1} << 63); })},
        {"trailing bytes", [] { Bytes b = EncodeRoomTable({{"k", true}}); b.push_back(0xC3); return b; }()},
        {"truncated", [] { Bytes b = EncodeRoomTable({{"key", "value"}}); b.pop_back(); return b; }()},
    };
    for (const auto& c : cases) EXPECT_FALSE(DecodeRoomTable(c.bytes.data(), c.bytes.size(), tight)) << c.what;
    // Within the same limits a small table passes.
    const Bytes ok = EncodeRoomTable({{"k", RoomTable{{"a", 1}}}});
    // The outer and the inner table make two levels, which is exactly maxDepth.
    EXPECT_TRUE(DecodeRoomTable(ok.data(), ok.size(), tight));
}

TEST(RoomTopics, NamesFromOutsideNeverBecomeWildcardsOrLevels) {
    // A percent sign is escaped too, so a name cannot imitate an escape. A lone "%" stands for the
    // empty name and stays unambiguous, since the name "%" itself becomes "%25".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"kiosk-7", "kiosk-7"},
        {"a/b", "a%2Fb"},
        {"+", "%2B"},
        {"#", "%23"},
        {"$SYS", "%24SYS"},
        {std::string("a\0b", 3), "a%00b"},
        {"50%", "50%25"},
        {"", "%"},
        {"caf\xC3\xA9", "caf%C3%A9"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(EscapeTopicLevel(in), out) << in;
    const RoomTopics topics("app/+", "0.1.21", "#room");
    EXPECT_EQ(topics.base(), "app%2F%2B/0.1.21/r/%23room");
    EXPECT_EQ(TopicLevelAfter(topics.presence("zab"), topics.base() + "/p"), "zab");
    // The last argument passes over one level below the prefix, so the result is the name and not
    // the level before it.
    EXPECT_EQ(TopicLevelAfter(topics.claim("i1", 4, "zab"), topics.inst("i1") + "/a", 1), "zab");
    // A topic that does not lie under the prefix gives an empty string.
    EXPECT_EQ(TopicLevelAfter("other/p/x", topics.base() + "/p"), "");
}
