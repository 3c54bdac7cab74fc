#pragma once
// Encoding of generated images and writing them to disk.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "imagegen/Image.h"

namespace imagegen {

// Baseline JPEG, 4:2:0, fixed settings so equal images give equal bytes. Alpha is dropped.
// Throws std::runtime_error when libjpeg reports an error.
std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality = 90);
// PNG with the image's channels (RGBA keeps alpha). Throws std::runtime_error on failure.
std::vector<std::uint8_t> EncodePng(const Image& image);

// Writes beside the target and renames over it, so a reader never sees half a file.
// Makes missing parent folders. Throws std::runtime_error on failure.
void WriteFileAtomic(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

}  // namespace imagegen
