#pragma once
// The envelope of a record file:
//   magic "ZREC" | format version u16 | tag length u16 | tag | payload length u64 | payload | CRC-32 u32
// Integers are little-endian; the CRC covers every byte before it. The tag
// names the record type, so a file of another type is told apart from a
// damaged one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct RecordFrame {
    std::string_view tag;
    std::string_view payload;
};

class BinaryRecordFrame {
public:
    static constexpr std::string_view kMagic = "ZREC";
    static constexpr std::uint16_t kFormatVersion = 1;
    static constexpr std::size_t kMaxTagLength = 255;

    static std::string Wrap(std::string_view tag, std::string_view payload);
    // Views into `file`; empty with `error` set when the envelope is not intact.
    static std::optional<RecordFrame> Unwrap(std::string_view file, std::string& error);
    // CRC-32 (IEEE 802.3, as zlib).
    static std::uint32_t Crc32(std::string_view bytes);
};

}  // namespace platform
