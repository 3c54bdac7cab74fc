/*
 * Checks how typed records are saved to and read back from binary files. Saving runs the record's
 * `serialize` to make a payload, wraps that in a frame with magic, version, type tag and checksum,
 * and writes it to disk; loading undoes these steps and reports Loaded, Missing, OtherType or
 * Damaged. The tests cover exact round trips, damaged frames, and payloads crafted to be wrong
 * inside a valid frame. They also cover both byte orders, interrupted saves and deletion. Small
 * record types below supply the shapes, and their field order determines the byte offsets that
 * some tests patch.
 */
#include "platform/BinaryRecord.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "engine/Debug.h"
#include "support/TempDir.h"

using platform::BinaryRecord;
using platform::BinaryRecordFrame;
using platform::RecordLoadStatus;

namespace {

// A small graph shaped like the device record: groups whose renders share the
// group's hotspot array, optional texts and arrays, floats and an enumeration.
struct Hotspot {
    std::optional<std::string> id;
    float x = 0;
    bool isGround = false;
    // The same template serves writing and reading, so the order of the arguments is the order in
    // the file. Reordering them makes existing files unreadable or wrongly read.
    template <class A>
    void serialize(A& ar) {
        ar(id, x, isGround);
    }
};

// The fixed underlying type and the explicit values keep the number behind each name the same when
// names are added or moved.
enum class Bundle : std::int32_t { NA = 0, GEO_3D = 1, VID_3DV = 4 };

struct Render {
    std::string slug;
    std::optional<std::string> label;
    // A shared pointer has three states to preserve: null, pointing to an empty array, and
    // pointing to an array that others hold too.
    std::shared_ptr<std::vector<Hotspot>> hotspots;
    std::optional<std::vector<std::string>> notes;
    float assetVer = -1;
    Bundle bundle = Bundle::NA;
    int cursor = 0;  // not persisted
    template <class A>
    void serialize(A& ar) {
        ar(slug, label, hotspots, notes, assetVer, bundle);
    }
};

struct Group {
    std::string slug;
    std::shared_ptr<std::vector<Hotspot>> hotspots;
    std::shared_ptr<std::vector<Render>> renders;
    template <class A>
    void serialize(A& ar) {
        ar(slug, hotspots, renders);
    }
};

struct Device {
    // Stored in the frame and compared on loading: a file written with another tag gives OtherType
    // instead of being read as this type.
    static constexpr std::string_view kRecordTypeTag = "TestDevice";
    std::optional<std::string> status;
    std::vector<Group> groups;
    std::vector<float> floats;
    double precise = 0;
    std::chrono::system_clock::time_point modified{};
    std::string blob;
    template <class A>
    void serialize(A& ar) {
        ar(status, groups, floats, precise, modified, blob);
    }
};

// Plays two parts: the foreign record that must not load as a Device, and a small record whose
// text tells the old file from the new.
struct Other {
    static constexpr std::string_view kRecordTypeTag = "TestOther";
    std::string text;
    template <class A>
    void serialize(A& ar) {
        ar(text);
    }
};

// A record whose serialisation fails half-way.
struct Throwing {
    static constexpr std::string_view kRecordTypeTag = "TestDevice";
    template <class A>
    void serialize(A&) {
        // Save has to catch this and return a failed result carrying the message, without touching
        // the file already there.
        throw std::runtime_error("field cannot be written");
    }
};

constexpr std::uint32_t kFloatBits[] = {
    0x7fc00000u,  // quiet NaN
    0x7fa12345u,  // signalling NaN with a payload
    0xffc00001u,  // negative NaN with a payload
    0x80000000u,  // -0.0
    0x00000001u,  // smallest denormal
    0x807fffffu,  // largest negative denormal
    0x7f7fffffu,  // largest float
    0x7f800000u,  // +inf
    0xff800000u,  // -inf
    0x3dcccccdu,  // 0.1f
};

Device SampleDevice() {
    Device d;
    d.status = "";  // present but empty
    // One array with three owners: the group and both of its renders. Its ids cover the three
    // cases of text, absent and empty.
    auto shared = std::make_shared<std::vector<Hotspot>>(
        std::vector<Hotspot>{{"g2", 1.5f, true}, {std::nullopt, -2.0f, false}, {"", 0.0f, false}});

    Group first;
    first.slug = "g1";
    first.hotspots = shared;
    first.renders = std::make_shared<std::vector<Render>>();
    Render a;
    a.slug = "r1";
    // This render leaves its optional fields absent, while the next one sets them to empty values,
    // so a format that merges the two states is noticed.
    a.label = std::nullopt;
    a.hotspots = shared;
    a.notes = std::nullopt;
    a.bundle = Bundle::VID_3DV;
    // Set to something other than the default, so that the zero after loading proves the field was
    // not saved.
    a.cursor = 7;
    Render b;
    b.slug = "r2";
    b.label = "";
    b.hotspots = shared;
    b.notes = std::vector<std::string>{};
    b.assetVer = 2.5f;
    // Copying a render copies its pointer, not the array, so the sharing survives.
    first.renders->push_back(a);
    first.renders->push_back(b);

    Group second;  // absent arrays throughout
    second.slug = "g2";

    Group third;  // empty, not absent
    third.slug = "g3";
    third.hotspots = std::make_shared<std::vector<Hotspot>>();
    third.renders = std::make_shared<std::vector<Render>>();

    d.groups = {first, second, third};
    for (auto bits : kFloatBits) d.floats.push_back(std::bit_cast<float>(bits));
    // A signalling NaN with a payload: the exponent bits are all ones and the quiet bit is clear.
    // Arithmetic on it could change the bits, hence the cast.
    d.precise = std::bit_cast<double>(0x7ff4000000000123ull);
    // The 123456 microseconds beyond the full second would reveal a time stored in seconds or
    // milliseconds.
    d.modified = std::chrono::system_clock::time_point(std::chrono::microseconds(1700000000123456));
    // The length is given because the text contains a zero byte; from the literal alone the string
    // would end after "a".
    d.blob = std::string("a\0b\xff", 4);
    return d;
}

std::string ReadFile(const std::string& path) { return platform::AtomicFile::Read(path).bytes; }

void WriteFile(const std::string& path, const std::string& bytes) {
    // Goes round Save to put arbitrary bytes on disk. Binary mode prevents newline translation,
    // and the temporary stream closes at the end of the statement, so a following Load sees the
    // whole content.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST(BinaryRecordTest, RoundTripKeepsAbsentEmptySharedAndFloatBits) {
    testsupport::TempDir dir;
    const std::string path = dir.file("vrcss.dat");
    ASSERT_TRUE(BinaryRecord::Save(path, SampleDevice()));

    // Capturing begins after the save, so the entries checked below come from loading.
    engine::ScopedLogCapture log;
    auto loaded = BinaryRecord::Load<Device>(path);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(log->Entries().empty());
    const Device& d = *loaded;

    ASSERT_TRUE(d.status.has_value());
    EXPECT_EQ(*d.status, "");
    ASSERT_EQ(d.groups.size(), 3u);

    const Group& g1 = d.groups[0];
    ASSERT_TRUE(g1.hotspots && g1.renders);
    ASSERT_EQ(g1.renders->size(), 2u);
    const Render& a = (*g1.renders)[0];
    const Render& b = (*g1.renders)[1];
    EXPECT_FALSE(a.label.has_value());
    ASSERT_TRUE(b.label.has_value());
    EXPECT_EQ(*b.label, "");
    EXPECT_FALSE(a.notes.has_value());
    ASSERT_TRUE(b.notes.has_value());
    EXPECT_TRUE(b.notes->empty());
    EXPECT_EQ(a.bundle, Bundle::VID_3DV);
    EXPECT_EQ(a.cursor, 0) << "a field left out of serialize comes back as constructed";
    EXPECT_EQ(b.assetVer, 2.5f);

    // One hotspot array shared by the group and both renders, as saved.
    EXPECT_EQ(a.hotspots.get(), g1.hotspots.get());
    EXPECT_EQ(b.hotspots.get(), g1.hotspots.get());
    ASSERT_EQ(g1.hotspots->size(), 3u);
    EXPECT_EQ((*g1.hotspots)[0].id, std::optional<std::string>("g2"));
    EXPECT_FALSE((*g1.hotspots)[1].id.has_value());
    EXPECT_EQ((*g1.hotspots)[2].id, std::optional<std::string>(""));
    EXPECT_TRUE((*g1.hotspots)[0].isGround);
    // Adds through one pointer and looks through another: 3 + 1 = 4 shows one live array rather
    // than equal copies.
    g1.hotspots->push_back({"added", 0, false});
    EXPECT_EQ(a.hotspots->size(), 4u);

    // The second group was saved with null pointers and the third with empty arrays; both must
    // come back as they were.
    EXPECT_EQ(d.groups[1].hotspots, nullptr);
    EXPECT_EQ(d.groups[1].renders, nullptr);
    ASSERT_TRUE(d.groups[2].hotspots && d.groups[2].renders);
    EXPECT_TRUE(d.groups[2].hotspots->empty());
    EXPECT_TRUE(d.groups[2].renders->empty());

    ASSERT_EQ(d.floats.size(), std::size(kFloatBits));
    for (std::size_t i = 0; i < d.floats.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(d.floats[i]), kFloatBits[i]) << "float " << i;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(d.precise), 0x7ff4000000000123ull);
    EXPECT_EQ(d.modified, SampleDevice().modified);
    EXPECT_EQ(d.blob, std::string("a\0b\xff", 4));
}

// Both situations are ordinary, such as a first start without a file, so they give no record and
// no log entry. That sets them apart from damage, which does warn.
TEST(BinaryRecordTest, MissingFileOrAnotherTypeIsEmptyWithoutWarning) {
    testsupport::TempDir dir;
    Other other;
    other.text = "hello";
    ASSERT_TRUE(BinaryRecord::Save(dir.file("other.dat"), other));

    engine::ScopedLogCapture log;
    EXPECT_FALSE(BinaryRecord::Load<Device>(dir.file("other.dat")));
    EXPECT_EQ(BinaryRecord::TryLoad<Device>(dir.file("other.dat")).status, RecordLoadStatus::OtherType);
    EXPECT_FALSE(BinaryRecord::Load<Device>(dir.file("missing.dat")));
    EXPECT_EQ(BinaryRecord::TryLoad<Device>(dir.file("missing.dat")).status, RecordLoadStatus::Missing);
    EXPECT_TRUE(log->Entries().empty());

    // The refused file is still intact and loads as its own type.
    auto back = BinaryRecord::Load<Other>(dir.file("other.dat"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, "hello");
}

TEST(BinaryRecordTest, DamagedFileIsEmptyWithOneWarning) {
    struct Case {
        const char* name;
        // Takes the bytes by value, so each case changes its own copy and starts from the good
        // file.
        std::function<std::string(std::string)> damage;
    };
    // A file that exists but is empty counts as damaged, not missing. Byte 4 belongs to the
    // version and byte 8 to the tag. A flipped tag byte must also give Damaged rather than
    // OtherType, so a corrupted file cannot pass for somebody else's record.
    const Case cases[] = {
        {"empty file", [](std::string) { return std::string(); }},
        {"start of the magic only", [](std::string f) { return f.substr(0, 2); }},
        {"another format", [](std::string) { return std::string("{\"slug\":\"abc\"}"); }},
        {"cut inside the header", [](std::string f) { return f.substr(0, 10); }},
        {"cut inside the payload", [](std::string f) { return f.substr(0, f.size() / 2); }},
        {"last byte missing", [](std::string f) { return f.substr(0, f.size() - 1); }},
        {"a byte appended", [](std::string f) { return f + "x"; }},
        {"payload byte flipped", [](std::string f) { f[f.size() / 2] ^= 0x01; return f; }},
        {"checksum byte flipped", [](std::string f) { f.back() ^= 0x40; return f; }},
        {"tag byte flipped", [](std::string f) { f[8] ^= 0x20; return f; }},
        {"format version 2", [](std::string f) { f[4] = 2; return f; }},
    };
    testsupport::TempDir dir;
    const std::string good = dir.file("good.dat");
    ASSERT_TRUE(BinaryRecord::Save(good, SampleDevice()));
    const std::string bytes = ReadFile(good);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("damaged.dat");
        WriteFile(path, c.damage(bytes));
        // Opened anew in each round, so the count of one applies to a single load.
        engine::ScopedLogCapture log;
        EXPECT_FALSE(BinaryRecord::Load<Device>(path));
        // Taken before TryLoad runs below, so nothing that call might log is counted.
        auto entries = log->Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].level, engine::LogLevel::Warning);
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        EXPECT_EQ(entries[0].text.rfind("Serializer:Load: ", 0), 0u) << entries[0].text;
        EXPECT_EQ(BinaryRecord::TryLoad<Device>(path).status, RecordLoadStatus::Damaged);
    }
}

namespace {

// A record whose payload layout is known byte for byte:
//   [0] byte order | [1,9) text size | [9,12) "abc" | [12,20) numbers size |
//   [20,28) items size | [28] flag | [29,33) first id | [33,37) 7 | [37,41) second id
struct Crafted {
    static constexpr std::string_view kRecordTypeTag = "TestCrafted";
    std::string text = "abc";
    std::vector<std::uint32_t> numbers;
    std::vector<Hotspot> items;
    bool flag = true;
    std::shared_ptr<std::int32_t> first = std::make_shared<std::int32_t>(7);
    // Declared after `first`, on which its initial value depends. Both point to one number, so the
    // writer emits the value once and then just the id.
    std::shared_ptr<std::int32_t> second = first;
    template <class A>
    void serialize(A& ar) {
        ar(text, numbers, items, flag, first, second);
    }
};

// Takes the payload from the writer itself, so the patched cases differ from real output in one
// place. It is copied into a string of its own before `file` goes away.
std::string CraftedPayload() {
    auto file = BinaryRecord::Serialize(Crafted{});
    std::string error;
    auto frame = BinaryRecordFrame::Unwrap(*file, error);
    return std::string(frame->payload);
}

template <class T>
std::string Patch(std::string payload, std::size_t at, T value) {
    // Writes the low byte first: the 32-bit value 5 becomes 05 00 00 00. T sets how many bytes are
    // replaced, so callers name it, and `at + sizeof(T)` must stay within the payload.
    for (std::size_t i = 0; i < sizeof(T); ++i) payload[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return payload;
}

}  // namespace

TEST(BinaryRecordTest, CraftedPayloadWithValidChecksumFailsCleanly) {
    const std::string payload = CraftedPayload();
    // 1 + 8 + 3 + 8 + 8 + 1 + 4 + 4 + 4 = 41. If a field of Crafted changes, this stops the test
    // before the patches land on the wrong bytes.
    ASSERT_EQ(payload.size(), 41u) << "the layout the cases below patch";
    {
        // The unpatched payload must load first; otherwise the failures below could have some
        // other cause.
        auto intact = BinaryRecord::Deserialize<Crafted>(BinaryRecordFrame::Wrap("TestCrafted", payload));
        ASSERT_EQ(intact.status, RecordLoadStatus::Loaded) << intact.error;
        EXPECT_EQ(intact.record->first.get(), intact.record->second.get());
    }

    constexpr std::uint64_t k2p31 = 1ull << 31;
    struct Case {
        const char* name;
        std::string payload;
        const char* why;
    };
    // The text begins at offset 9, which leaves 41 - 9 = 32 bytes, so a length of 33 is the
    // smallest that cannot fit. The id 5 at offset 37 refers to an object that was never written.
    // Cutting at 35 ends the payload in the middle of the number at [33,37).
    const Case cases[] = {
        // Unbounded, these would resize a string or vector before reading a byte.
        {"text length 2^31", Patch<std::uint64_t>(payload, 1, k2p31), "exceeds"},
        {"text length 2^40", Patch<std::uint64_t>(payload, 1, 1ull << 40), "exceeds"},
        {"number count 2^31", Patch<std::uint64_t>(payload, 12, k2p31), "exceeds"},
        {"record count 2^31", Patch<std::uint64_t>(payload, 20, k2p31), "exceeds"},
        {"record count 2^64-1", Patch<std::uint64_t>(payload, 20, ~0ull), "exceeds"},
        {"text length one past the end", Patch<std::uint64_t>(payload, 1, 33), "exceeds"},
        {"bool byte 2", Patch<std::uint8_t>(payload, 28, 2), "bool"},
        {"shared object never defined", Patch<std::uint32_t>(payload, 37, 5), "Could not find id"},
        {"byte-order mark 7", Patch<std::uint8_t>(payload, 0, 7), "byte-order"},
        {"payload cut short", payload.substr(0, 35), "ends early"},
        {"bytes after the record", payload + "zz", "left over"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Wrapping the patched payload anew gives it a matching checksum, so the frame is accepted
        // and the error must come from reading the fields.
        auto result = BinaryRecord::Deserialize<Crafted>(BinaryRecordFrame::Wrap("TestCrafted", c.payload));
        EXPECT_EQ(result.status, RecordLoadStatus::Damaged);
        // A failure part-way must not hand out a half-filled record.
        EXPECT_FALSE(result.record);
        EXPECT_NE(result.error.find(c.why), std::string::npos) << result.error;
    }
}

namespace {

struct Node {
    std::int32_t value = 0;
    // A pointer to its own type is what makes a cycle expressible in a file.
    std::shared_ptr<Node> next;
    std::shared_ptr<std::int32_t> number;
    template <class A>
    void serialize(A& ar) {
        ar(value, next, number);
    }
};

// Payload: byte order, then head (id, value, next id, number id[, number]), then number id.
struct Linked {
    static constexpr std::string_view kRecordTypeTag = "TestLinked";
    std::shared_ptr<Node> head;
    std::shared_ptr<std::int32_t> number;
    template <class A>
    void serialize(A& ar) {
        ar(head, number);
    }
};

std::string LittleEndianWords(std::initializer_list<std::uint32_t> words) {
    // The leading byte 1 announces little-endian order; each word then adds four bytes, so six
    // words make a payload of 25.
    std::string bytes(1, '\1');
    for (std::uint32_t w : words) bytes += Patch<std::uint32_t>(std::string(4, '\0'), 0, w);
    return bytes;
}

}  // namespace

// A back-reference in a crafted file may name only a finished object of its
// own type: anything else would alias memory as another type or tie a cycle
// of shared objects that is never freed.
TEST(BinaryRecordTest, SharedObjectReferencesAreChecked) {
    // With the top bit set, an id introduces a new object and its content follows. Without it, the
    // id refers to an object read earlier, and 0 stands for null.
    constexpr std::uint32_t kNew = 0x80000000u;
    {
        // The writer's own form: one number shared by the node and the record.
        auto shared = BinaryRecord::Deserialize<Linked>(
            BinaryRecordFrame::Wrap("TestLinked", LittleEndianWords({kNew | 1, 5, 0, kNew | 2, 9, 2})));
        // Read in order: new node 1 with value 5, no next, new number 2 with value 9, and then the
        // record's own number as a reference to 2.
        ASSERT_EQ(shared.status, RecordLoadStatus::Loaded) << shared.error;
        EXPECT_EQ(shared.record->head->value, 5);
        EXPECT_EQ(shared.record->number.get(), shared.record->head->number.get());
        EXPECT_EQ(*shared.record->number, 9);
    }
    struct Case {
        const char* name;
        std::string payload;
        const char* why;
    };
    // In the first case id 1 is used as `next` while node 1 is still being read, so it is not
    // finished. In the second, node 1 is finished, but the field wants a number. The last case
    // introduces id 1 again inside the node that already bears it.
    const Case cases[] = {
        {"a node whose next is itself", LittleEndianWords({kNew | 1, 5, 1, 0, 0}), "refers to itself"},
        {"a number id naming the node", LittleEndianWords({kNew | 1, 5, 0, 0, 1}), "another type"},
        {"an id never defined", LittleEndianWords({kNew | 1, 5, 0, 0, 7}), "Could not find id"},
        {"one id defined twice", LittleEndianWords({kNew | 1, 5, 0, kNew | 1, 9, 0}), "repeats"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = BinaryRecord::Deserialize<Linked>(BinaryRecordFrame::Wrap("TestLinked", c.payload));
        EXPECT_EQ(result.status, RecordLoadStatus::Damaged);
        EXPECT_FALSE(result.record);
        EXPECT_NE(result.error.find(c.why), std::string::npos) << result.error;
    }
}

// The literal is split after "\x03" because a hex escape takes in the hex digits that follow, and
// a, b and c are such digits. Its length of 41 is passed explicitly because the payload contains
// zero bytes.
TEST(BinaryRecordTest, ReadsBigEndianStreams) {
    // Byte order 0 (big), text size 3, "abc", then the remaining fields of Crafted.
    std::string payload("\x00\x00\x00\x00\x00\x00\x00\x00\x03"
                        "abc"
                        "\x00\x00\x00\x00\x00\x00\x00\x00"
                        "\x00\x00\x00\x00\x00\x00\x00\x00"
                        "\x01"
                        "\x80\x00\x00\x01"
                        "\x00\x00\x01\x02"
                        "\x00\x00\x00\x01",
                        41);
    auto result = BinaryRecord::Deserialize<Crafted>(BinaryRecordFrame::Wrap("TestCrafted", payload));
    ASSERT_EQ(result.status, RecordLoadStatus::Loaded) << result.error;
    EXPECT_EQ(result.record->text, "abc");
    // The bytes 00 00 01 02 read high byte first give 1 * 256 + 2 = 258; in the other order they
    // would give 33619968.
    EXPECT_EQ(*result.record->first, 258);
    EXPECT_EQ(result.record->first.get(), result.record->second.get());
}

TEST(BinaryRecordTest, InterruptedSaveLeavesTheOldFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("vrcss.dat");
    Other before;
    before.text = "before";
    ASSERT_TRUE(BinaryRecord::Save(path, before));

    // A save that died after writing part of its temporary.
    WriteFile(platform::AtomicFile::TempPathFor(path), "ZREC\x01\x00 half");
    // Loading reads the record's own path, so leftovers at the temporary path make no difference.
    auto loaded = BinaryRecord::Load<Other>(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->text, "before");

    // A save whose serialisation fails touches nothing.
    auto failed = BinaryRecord::Save(path, Throwing{});
    EXPECT_FALSE(failed);
    EXPECT_NE(failed.error.find("field cannot be written"), std::string::npos) << failed.error;
    loaded = BinaryRecord::Load<Other>(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->text, "before");

    // The next good save replaces the file; the stale temporary goes with
    // the clean-up at start.
    Other after;
    after.text = "after";
    ASSERT_TRUE(BinaryRecord::Save(path, after));
    EXPECT_EQ(BinaryRecord::Load<Other>(path)->text, "after");
    ASSERT_TRUE(platform::AtomicFile::RemoveStaleTemp(path));
    EXPECT_FALSE(std::filesystem::exists(platform::AtomicFile::TempPathFor(path)));
    // Clearing the temporary must leave the saved record in place.
    EXPECT_EQ(BinaryRecord::Load<Other>(path)->text, "after");
}

TEST(BinaryRecordTest, DeleteRemovesTheFileAndToleratesAMissingOne) {
    testsupport::TempDir dir;
    const std::string path = dir.file("vrcss.dat");
    ASSERT_TRUE(BinaryRecord::Save(path, Other{}));
    EXPECT_TRUE(BinaryRecord::Delete(path));
    EXPECT_FALSE(std::filesystem::exists(path));
    // Deleting is judged by the outcome: the file is already gone, so the second call succeeds as
    // well.
    EXPECT_TRUE(BinaryRecord::Delete(path));
}
