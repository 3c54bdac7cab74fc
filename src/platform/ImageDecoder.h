#pragma once
// Decodes JPEG and PNG files into RGBA8 textures (rows top to bottom). The
// format is told by the file's first bytes, never by its name: cached faces
// carry no extension. Sizes are checked before any pixel memory is taken, and
// damaged data gives an error text, never a crash or a half-grey picture.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/Texture.h"

namespace platform {

enum class ImageFormat { Unknown, Jpeg, Png };

// Faces are 1536 pixels square and thumbnails and logos smaller; the caps
// leave room for larger pictures without letting a small file ask for
// gigabytes.
struct ImageLimits {
    int maxSide = 4096;
    std::uint64_t maxPixels = std::uint64_t{4096} * 4096;
    // Progressive JPEGs may carry any number of scans; each one is a full pass.
    int maxJpegScans = 1000;
    // libjpeg's own working memory beyond the pixels (the whole-image
    // coefficient buffer of a progressive file): enough for the largest
    // allowed picture at full colour resolution.
    long maxJpegMemory = 128L << 20;
};

struct ImageSize {
    int width = 0;
    int height = 0;
};

class ImageDecoder {
public:
    // Returns null with `error` set when the file cannot be read or decoded.
    static engine::TexturePtr DecodeFile(const std::string& path, std::string& error,
                                         const ImageLimits& limits = {});

    // The size a JPEG or PNG file declares, read from its header alone;
    // empty when the file is no readable image.
    static std::optional<ImageSize> ReadSize(const std::string& path);

    static ImageFormat Sniff(std::span<const std::uint8_t> head);
};

}  // namespace platform
