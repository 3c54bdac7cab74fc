#pragma once
// Faces rendered ahead of time (tools/demo-scenes), found by file name:
// <slug>_<eye><face>.png or .jpg, the same suffixes the generated faces use,
// plus a few named pictures beside them (<stem>.png or .jpg).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "imagegen/FaceNames.h"
#include "imagegen/Image.h"

namespace contentservice {

// RGB pixels of PNG or JPEG bytes, told apart by their signature; nullopt when neither decodes.
std::optional<imagegen::Image> DecodeImage(const std::vector<std::uint8_t>& bytes);

// The middle of `image` at the aspect of width x height, scaled down by averaging.
imagegen::Image CropAndScale(const imagegen::Image& image, int width, int height);

class FaceFolder {
public:
    explicit FaceFolder(std::filesystem::path dir) : dir_(std::move(dir)) {}

    // JPEG bytes of one face: a JPEG file as it is, a PNG re-encoded.
    // Throws std::runtime_error naming the file when it is missing or does not decode.
    std::vector<std::uint8_t> FaceJpeg(const std::string& slug, imagegen::Eye eye, imagegen::Face face) const;
    // The face's pixels, for thumbnails. Throws like FaceJpeg.
    imagegen::Image FaceImage(const std::string& slug, imagegen::Eye eye, imagegen::Face face) const;
    // JPEG bytes of <stem>.png or <stem>.jpg; nullopt when there is none.
    std::optional<std::vector<std::uint8_t>> PictureJpeg(const std::string& stem) const;

private:
    // The existing file among <stem>.png and <stem>.jpg, png first.
    std::optional<std::filesystem::path> Find(const std::string& stem) const;

    std::filesystem::path dir_;
};

}  // namespace contentservice
