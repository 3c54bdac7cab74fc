/*
 * Builds and checks the envelope around a record's payload. Wrap appends the fields in order and
 * closes with a checksum over what it has written so far. Unwrap walks the same layout, tests the
 * size before it reads a field, and compares the checksum last, so a cut or overlong file gets its
 * own message. The views it returns point into the caller's buffer, which must outlive them.
 */
#include "platform/BinaryRecordFrame.h"

#include <array>

namespace platform {

namespace {

// Each entry is the remainder of one byte value, worked out bit by bit from the low end, so that
// Crc32 needs a single lookup per byte.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr auto kCrcTable = MakeCrcTable();

template <class T>
void PutLE(std::string& out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

// Does no bounds check: the caller must know that sizeof(T) bytes follow `at`. Going through
// unsigned char keeps a byte of 0x80 or more from sign-extending into the higher bytes.
template <class T>
T GetLE(std::string_view bytes, std::size_t at) {
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(static_cast<T>(static_cast<unsigned char>(bytes[at + i])) << (8 * i));
    return value;
}

constexpr std::size_t kFixedHeader = 4 + 2 + 2;  // magic, version, tag length
constexpr std::size_t kLengthField = 8;
constexpr std::size_t kCrcField = 4;

}  // namespace

std::uint32_t BinaryRecordFrame::Crc32(std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) c = kCrcTable[(c ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string BinaryRecordFrame::Wrap(std::string_view tag, std::string_view payload) {
    std::string out;
    out.reserve(kFixedHeader + tag.size() + kLengthField + payload.size() + kCrcField);
    out.append(kMagic);
    PutLE<std::uint16_t>(out, kFormatVersion);
    // The cast keeps 16 bits; BinaryRecord::TagOf holds tags to 255 characters at compile time.
    PutLE<std::uint16_t>(out, static_cast<std::uint16_t>(tag.size()));
    out.append(tag);
    PutLE<std::uint64_t>(out, payload.size());
    out.append(payload);
    PutLE<std::uint32_t>(out, Crc32(out));
    return out;
}

std::optional<RecordFrame> BinaryRecordFrame::Unwrap(std::string_view file, std::string& error) {
    if (file.empty()) {
        error = "the file is empty";
        return std::nullopt;
    }
    // Compares only as many bytes as the file has, so one cut down to "ZR" passes here and is
    // reported as truncated below, not as a foreign file.
    if (file.substr(0, kMagic.size()) != kMagic.substr(0, file.size())) {
        error = "not a record file";
        return std::nullopt;
    }
    if (file.size() < kFixedHeader) {
        error = "the file is truncated";
        return std::nullopt;
    }
    auto version = GetLE<std::uint16_t>(file, 4);
    if (version != kFormatVersion) {
        error = "unsupported format version " + std::to_string(version);
        return std::nullopt;
    }
    std::size_t tagLength = GetLE<std::uint16_t>(file, 6);
    std::size_t lengthAt = kFixedHeader + tagLength;
    // A 3-byte tag needs at least 8 + 3 + 8 + 4 = 23 bytes. This check also keeps the subtraction
    // for `available` from wrapping below zero.
    if (file.size() < lengthAt + kLengthField + kCrcField) {
        error = "the file is truncated";
        return std::nullopt;
    }
    auto payloadLength = GetLE<std::uint64_t>(file, lengthAt);
    std::size_t payloadAt = lengthAt + kLengthField;
    std::size_t available = file.size() - payloadAt - kCrcField;
    // The stored length is compared as it stands; adding it to an offset first could overflow for
    // a huge damaged value.
    if (payloadLength > available) {
        error = "the file is truncated";
        return std::nullopt;
    }
    if (payloadLength < available) {
        error = std::to_string(available - payloadLength) + " unexpected bytes after the record";
        return std::nullopt;
    }
    std::size_t crcAt = file.size() - kCrcField;
    if (GetLE<std::uint32_t>(file, crcAt) != Crc32(file.substr(0, crcAt))) {
        error = "checksum mismatch";
        return std::nullopt;
    }
    return RecordFrame{file.substr(kFixedHeader, tagLength), file.substr(payloadAt, payloadLength)};
}

}  // namespace platform
