#pragma once
// Decodes JPEG and PNG files into RGBA8 textures (rows top to bottom). The
// format is told by the file's first bytes, never by its name: cached faces
// carry no extension. Sizes are checked before any pixel memory is taken, and
// damaged data gives an error text, never a crash or a half-grey picture.
#include <cstdint>
#include <span>
#include <string>

#include "engine/Texture.h"

namespace platform {

enum class ImageFormat { Unknown, Jpeg, Png };

struct ImageLimits {
    int maxSide = 16384;
    std::uint64_t maxPixels = std::uint64_t{256} * 1024 * 1024;
    // Progressive JPEGs may carry any number of scans; each one is a full pass.
    int maxJpegScans = 1000;
};

class ImageDecoder {
public:
    // Returns null with `error` set when the file cannot be read or decoded.
    static engine::TexturePtr DecodeFile(const std::string& path, std::string& error,
                                         const ImageLimits& limits = {});

    static ImageFormat Sniff(std::span<const std::uint8_t> head);
};

}  // namespace platform
