/*
 * Turns room values and tables into msgpack bytes and back, with every value kept in its own kind.
 * Encoding walks the value recursively into one buffer, PackTable and Pack calling each other for
 * nested tables. Decoding lets the msgpack library parse under size limits, then Convert copies
 * the parsed tree into owned values and applies the rules the library does not know: text keys
 * only, valid UTF-8, integers that fit in 64 signed bits. A decode that fails at any point gives
 * an empty optional, never a partial value.
 */
#include "platform/RoomTableCodec.h"

#include <msgpack.hpp>

#include <bit>

namespace platform {

namespace {

using Packer = msgpack::packer<msgpack::sbuffer>;

// The packer keeps a reference to the buffer, so the buffer must be declared, and thus
// constructed, first.
struct Writer {
    msgpack::sbuffer buffer;
    Packer pk{buffer};
};

void Pack(Writer& w, const RoomValue& value);

// Written by hand: the packer turns integral floats into integers, and the
// kind must survive.
void PackFloat32(Writer& w, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // A msgpack float 32 is the marker byte 0xCA and then the IEEE bits, high byte first. 0.5f has
    // the bits 0x3F000000 and becomes CA 3F 00 00 00.
    const char bytes[5] = {static_cast<char>(0xCA), static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
                           static_cast<char>(bits >> 8), static_cast<char>(bits)};
    w.buffer.write(bytes, sizeof bytes);
}

void PackFloat64(Writer& w, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    char bytes[9];
    bytes[0] = static_cast<char>(0xCB);
    // Shifts run 56, 48 and so on down to 0, which gives big-endian order on any host.
    for (int i = 0; i < 8; ++i) bytes[1 + i] = static_cast<char>(bits >> (56 - 8 * i));
    w.buffer.write(bytes, sizeof bytes);
}

void PackTable(Writer& w, const RoomTable& table) {
    // The header promises this many key and value pairs, so the loop below must write exactly one
    // pair per entry or the rest of the message is misread.
    w.pk.pack_map(static_cast<std::uint32_t>(table.size()));
    for (const auto& [key, value] : table) {
        w.pk.pack(key);
        Pack(w, value);
    }
}

// Tests the kinds one by one. The last branch is reached only by a null table reference, which is
// written as an empty map and so comes back as an empty table.
void Pack(Writer& w, const RoomValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) w.pk.pack(*s);
    else if (const auto* b = std::get_if<bool>(&value)) w.pk.pack(*b);
    else if (const auto* i = std::get_if<std::int64_t>(&value)) w.pk.pack(*i);
    else if (const auto* f = std::get_if<float>(&value)) PackFloat32(w, *f);
    else if (const auto* d = std::get_if<double>(&value)) PackFloat64(w, *d);
    else if (const RoomTable* t = value.table()) PackTable(w, *t);
    else w.pk.pack_map(0);
}

Bytes ToBytes(const msgpack::sbuffer& buffer) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(buffer.data());
    return Bytes(p, p + buffer.size());
}

// Converts out of the unpacker's zone at once: the object points into it.
std::optional<RoomValue> Convert(const msgpack::object& o, std::size_t depth, const RoomCodecLimits& limits) {
    // The outermost value has depth 0. With a limit of 8, an empty table at depth 8 passes, but an
    // entry inside it would be at depth 9 and fails the whole decode.
    if (depth > limits.maxDepth) return std::nullopt;
    switch (o.type) {
        case msgpack::type::BOOLEAN: return RoomValue(o.via.boolean);
        case msgpack::type::POSITIVE_INTEGER:
            // msgpack carries non-negative integers as unsigned 64-bit, so values above INT64_MAX
            // would turn negative in the cast.
            if (o.via.u64 > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
            return RoomValue(static_cast<std::int64_t>(o.via.u64));
        case msgpack::type::NEGATIVE_INTEGER: return RoomValue(static_cast<std::int64_t>(o.via.i64));
        // The library holds a 32-bit float widened to double, so narrowing it again loses nothing.
        case msgpack::type::FLOAT32: return RoomValue(static_cast<float>(o.via.f64));
        case msgpack::type::FLOAT64: return RoomValue(o.via.f64);
        case msgpack::type::STR: {
            std::string text(o.via.str.ptr, o.via.str.size);
            if (text.size() > limits.maxStringBytes || !IsValidUtf8(text)) return std::nullopt;
            return RoomValue(std::move(text));
        }
        case msgpack::type::MAP: {
            if (o.via.map.size > limits.maxEntries) return std::nullopt;
            RoomTable table;
            for (std::uint32_t i = 0; i < o.via.map.size; ++i) {
                const msgpack::object_kv& kv = o.via.map.ptr[i];
                if (kv.key.type != msgpack::type::STR) return std::nullopt;
                std::string key(kv.key.via.str.ptr, kv.key.via.str.size);
                if (key.size() > limits.maxStringBytes || !IsValidUtf8(key)) return std::nullopt;
                auto value = Convert(kv.val, depth + 1, limits);
                if (!value) return std::nullopt;
                // If a key appears twice in the message, the later value wins.
                table.insert_or_assign(std::move(key), std::move(*value));
            }
            return RoomValue(std::move(table));
        }
        default: return std::nullopt;  // nil, arrays, binary and extensions are not property values
    }
}

}  // namespace

Bytes EncodeRoomValue(const RoomValue& value) {
    Writer w;
    Pack(w, value);
    return ToBytes(w.buffer);
}

Bytes EncodeRoomTable(const RoomTable& table) {
    Writer w;
    PackTable(w, table);
    return ToBytes(w.buffer);
}

std::optional<RoomValue> DecodeRoomValue(const void* data, std::size_t size, const RoomCodecLimits& limits) {
    if (!data || size == 0 || size > limits.maxBytes) return std::nullopt;
    try {
        // The order is array, map, string, binary, extension, depth. Exceeding one makes unpack
        // throw, and the catch below turns that into an empty result.
        const msgpack::unpack_limit bounds(limits.maxEntries, limits.maxEntries, limits.maxStringBytes,
                                           limits.maxStringBytes, limits.maxStringBytes, limits.maxDepth + 1);
        std::size_t offset = 0;
        msgpack::object_handle handle =
            msgpack::unpack(static_cast<const char*>(data), size, offset, nullptr, nullptr, bounds);
        if (offset != size) return std::nullopt;  // trailing bytes: not one value
        return Convert(handle.get(), 0, limits);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<RoomTable> DecodeRoomTable(const void* data, std::size_t size, const RoomCodecLimits& limits) {
    auto value = DecodeRoomValue(data, size, limits);
    // The table is copied out because the decoded value, which shares ownership of it, ends with
    // this function.
    if (!value || !value->table()) return std::nullopt;
    return *value->table();
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
        else return false;
        // The last continuation byte sits at i + extra and must lie inside the text. A two-byte
        // lead at index 3 of a 4-byte text is cut short and refused.
        if (i + extra >= n) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 starts with 0x03 and ends as 0xE9. C0 80
            // ends as 0, which the overlong check then rejects.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000)) return false;
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace platform
