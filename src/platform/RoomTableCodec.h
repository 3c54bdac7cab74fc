#pragma once
// msgpack form of property tables and of the room layer's messages. Floats
// stay 32-bit and doubles 64-bit; unpacking refuses messages over the size,
// depth, entry-count or string-length limits and text that is not UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RoomValue.h"

namespace platform {

struct RoomCodecLimits {
    std::size_t maxBytes = 512 * 1024;
    std::size_t maxDepth = 8;
    std::size_t maxEntries = 4096;
    std::size_t maxStringBytes = 256 * 1024;
};

using Bytes = std::vector<std::uint8_t>;

Bytes EncodeRoomValue(const RoomValue& value);
Bytes EncodeRoomTable(const RoomTable& table);

// Empty when the bytes are not one well-formed value within the limits.
std::optional<RoomValue> DecodeRoomValue(const void* data, std::size_t size, const RoomCodecLimits& limits = {});
// Empty unless the value is a table.
std::optional<RoomTable> DecodeRoomTable(const void* data, std::size_t size, const RoomCodecLimits& limits = {});

bool IsValidUtf8(std::string_view text);

}  // namespace platform
