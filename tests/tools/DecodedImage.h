/*
 * Turns JPEG or PNG bytes held in memory into a packed 8-bit pixel buffer that tests can measure.
 * Both decode functions give an empty optional when the library rejects the input, so test the
 * result before reading it. JPEG errors travel by longjmp through a small C-style helper, while
 * the PNG path uses libpng's simplified API, which reports failure by return value. MeanDifference
 * then reduces two decoded buffers to one number.
 */
#pragma once
// Decodes generated JPEG and PNG bytes back into pixels, to check what a viewer would get.
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace toolstest {

struct DecodedImage {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> pixels;

    // Rows follow each other without padding: with width 40 and 3 channels, At(3, 2) is byte (2 *
    // 40 + 3) * 3 = 249. Nothing is range-checked, so x and y must lie inside the image.
    const std::uint8_t* At(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                                   static_cast<std::size_t>(channels);
    }
};

namespace detail {
struct JpegError {
    // Must stay the first member: libjpeg passes back a pointer to mgr, and DecodeErrorExit casts
    // it to the whole JpegError to reach jump.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
extern "C" inline void DecodeErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }

// No objects with destructors live here: errors leave by longjmp.
inline bool DecodeJpegInto(const unsigned char* data, unsigned long size, DecodedImage* out) {
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = DecodeErrorExit;
    // Gives 0 on the first pass; a later fatal libjpeg error lands here with 1. It has to come
    // before the first call that can fail.
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    // Takes effect only between reading the header and starting to decompress, and makes the fixed
    // 3 channels below hold for greyscale input too.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out->width = static_cast<int>(cinfo.output_width);
    out->height = static_cast<int>(cinfo.output_height);
    out->channels = 3;
    out->pixels.resize(static_cast<std::size_t>(out->width) * static_cast<std::size_t>(out->height) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->pixels.data() + static_cast<std::size_t>(cinfo.output_scanline) * static_cast<std::size_t>(out->width) * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}
}  // namespace detail

inline std::optional<DecodedImage> DecodeJpeg(std::string_view bytes) {
    DecodedImage img;
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xD8)
        return std::nullopt;
    if (!detail::DecodeJpegInto(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &img))
        return std::nullopt;
    return img;
}

inline std::optional<DecodedImage> DecodePngRgba(std::string_view bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
    png.format = PNG_FORMAT_RGBA;
    DecodedImage img;
    img.width = static_cast<int>(png.width);
    img.height = static_cast<int>(png.height);
    img.channels = 4;
    img.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, img.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return img;
}

// Mean absolute difference per channel value of two images of one shape.
inline double MeanDifference(const DecodedImage& a, const DecodedImage& b) {
    // 255 is the largest mean that 8-bit values can reach, so buffers of unequal length fail a
    // closeness check.
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 255.0;
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(static_cast<int>(a.pixels[i]) - static_cast<int>(b.pixels[i]));
    return sum / static_cast<double>(a.pixels.size());
}

}  // namespace toolstest
