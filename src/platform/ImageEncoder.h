#pragma once
// Encodes RGBA8 pixels (rows top to bottom, width * 4 bytes per row) as PNG
// (screenshots, fixtures) or JPEG (fixtures; alpha is dropped).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Texture.h"

namespace platform {

class ImageEncoder {
public:
    // Empty with `error` set when the sizes do not match the pixels or encoding fails.
    static std::optional<std::vector<std::uint8_t>> EncodePng(int width, int height,
                                                              std::span<const std::uint8_t> rgba, std::string& error);
    static std::optional<std::vector<std::uint8_t>> EncodeJpeg(int width, int height,
                                                               std::span<const std::uint8_t> rgba, int quality,
                                                               std::string& error);

    // Write the encoded bytes to `path`, replacing it; a failed write leaves no partial file.
    static bool WritePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba,
                         std::string& error);
    static bool WritePng(const std::string& path, const engine::Texture& texture, std::string& error);
    static bool WriteJpeg(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba,
                          int quality, std::string& error);
};

}  // namespace platform
