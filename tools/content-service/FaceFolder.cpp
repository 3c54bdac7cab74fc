/*
 * Finds pictures in a folder by file stem and delivers them as JPEG bytes or as pixels. Find picks
 * the path, ReadAll loads it, and the leading bytes, not the extension, decide how it is treated.
 * The libjpeg and libpng decoders both fill a Raster, which DecodeImage copies into an image. A
 * missing named picture gives nullopt, while a missing face throws, because the caller asked for
 * one particular face.
 */
#include "content-service/FaceFolder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "imagegen/Codec.h"

namespace contentservice {

namespace {

// The manager must stay the first member: libjpeg only hands back a pointer to it, which
// DecodeErrorExit casts to the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg requires that this handler does not return, and its default one ends the process. The
// jump lands in DecodeJpegInto, which then reports failure.
extern "C" void DecodeErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }

struct Raster {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Kept free of objects with destructors in flight: libjpeg leaves by longjmp on error.
bool DecodeJpegInto(const unsigned char* data, unsigned long size, Raster* out) {
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = DecodeErrorExit;
    // Gives 0 on the direct call and 1 when the error handler jumps back. It must come before the
    // first libjpeg call that can fail, as a jump to an unset buffer is undefined.
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    // Set between reading the header, which picks a default, and starting, which acts on it.
    // Greyscale files are thereby widened to the three bytes per pixel that the buffer size
    // assumes.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out->width = static_cast<int>(cinfo.output_width);
    out->height = static_cast<int>(cinfo.output_height);
    out->rgb.resize(static_cast<std::size_t>(out->width) * static_cast<std::size_t>(out->height) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // libjpeg writes straight into the output buffer. Each read advances output_scanline,
        // which moves the row offset and ends the loop.
        JSAMPROW row = out->rgb.data() + static_cast<std::size_t>(cinfo.output_scanline) * static_cast<std::size_t>(out->width) * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool DecodePngInto(const std::vector<std::uint8_t>& bytes, Raster* out) {
    png_image image{};
    // libpng's simplified interface refuses a struct that is not zeroed and stamped with this
    // version.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    // Makes libpng convert palette, grey and 16-bit files to 8-bit RGB. It must precede
    // PNG_IMAGE_SIZE, which computes the byte count from the format.
    image.format = PNG_FORMAT_RGB;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->rgb.resize(PNG_IMAGE_SIZE(image));
    // With no background given, libpng blends transparent pixels onto what the buffer holds, here
    // the zeros from resize, so they come out black. The stride 0 means tightly packed rows.
    if (!png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsJpeg(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() > 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

}  // namespace

std::optional<imagegen::Image> DecodeImage(const std::vector<std::uint8_t>& bytes) {
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Raster raster;
    bool ok = false;
    if (bytes.size() > 8 && std::equal(std::begin(kPng), std::end(kPng), bytes.begin())) {
        ok = DecodePngInto(bytes, &raster);
    } else if (IsJpeg(bytes)) {
        ok = DecodeJpegInto(bytes.data(), static_cast<unsigned long>(bytes.size()), &raster);
    }
    // Unknown signatures and failed decodes end here alike, so a half-filled raster is not passed
    // on.
    if (!ok || raster.width <= 0 || raster.height <= 0) return std::nullopt;
    imagegen::Image image(raster.width, raster.height, 3);
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x) {
            const std::uint8_t* p = raster.rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(raster.width) +
                                                         static_cast<std::size_t>(x)) * 3;
            image.Set(x, y, {p[0], p[1], p[2], 255});
        }
    return image;
}

// Width and height must be above zero, since both are divisors. Each output pixel is the mean of
// the block of source pixels it covers.
imagegen::Image CropAndScale(const imagegen::Image& image, int width, int height) {
    // The largest middle window with the target's aspect.
    int cropW = image.width();
    // Tries the full width first: a 1024x1024 face cut for 320x200 gives 1024 * 200 / 320 = 640
    // rows, starting at row 192.
    int cropH = static_cast<int>(static_cast<long long>(cropW) * height / width);
    // The source is too wide for the target: 1000x500 cut to a square would need 1000 rows, so the
    // height stays 500 and the width becomes 500, starting at column 250.
    if (cropH > image.height()) {
        cropH = image.height();
        cropW = static_cast<int>(static_cast<long long>(cropH) * width / height);
    }
    const int x0 = (image.width() - cropW) / 2;
    const int y0 = (image.height() - cropH) / 2;
    imagegen::Image out(width, height, 3);
    for (int y = 0; y < height; ++y) {
        const int sy0 = y0 + y * cropH / height;
        // At least one source row, because when enlarging the two bounds can fall on the same row
        // and the block would be empty.
        const int sy1 = std::max(sy0 + 1, y0 + (y + 1) * cropH / height);
        for (int x = 0; x < width; ++x) {
            const int sx0 = x0 + x * cropW / width;
            const int sx1 = std::max(sx0 + 1, x0 + (x + 1) * cropW / width);
            long r = 0, g = 0, b = 0, n = 0;
            for (int sy = sy0; sy < sy1 && sy < image.height(); ++sy)
                for (int sx = sx0; sx < sx1 && sx < image.width(); ++sx) {
                    const imagegen::Color c = image.At(sx, sy);
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    ++n;
                }
            // Guards the division when the source has no pixels.
            if (n == 0) continue;
            out.Set(x, y, {static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n), static_cast<std::uint8_t>(b / n), 255});
        }
    }
    return out;
}

std::optional<std::filesystem::path> FaceFolder::Find(const std::string& stem) const {
    for (const char* ext : {".png", ".jpg"}) {
        std::filesystem::path path = dir_ / (stem + ext);
        std::error_code ec;
        // The error_code form does not throw, so a path that cannot be examined counts as missing
        // and the next extension is tried.
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> FaceFolder::FaceJpeg(const std::string& slug, imagegen::Eye eye, imagegen::Face face) const {
    const std::string stem = slug + imagegen::FaceSuffix(eye, face);
    auto bytes = PictureJpeg(stem);
    if (!bytes) throw std::runtime_error("no face " + stem + ".png or .jpg in " + dir_.string());
    // The move spares a copy of the bytes, since the value inside the optional would otherwise be
    // copied out.
    return std::move(*bytes);
}

imagegen::Image FaceFolder::FaceImage(const std::string& slug, imagegen::Eye eye, imagegen::Face face) const {
    const std::string stem = slug + imagegen::FaceSuffix(eye, face);
    auto path = Find(stem);
    if (!path) throw std::runtime_error("no face " + stem + ".png or .jpg in " + dir_.string());
    auto image = DecodeImage(ReadAll(*path));
    if (!image) throw std::runtime_error(path->string() + " is neither PNG nor JPEG");
    return std::move(*image);
}

std::optional<std::vector<std::uint8_t>> FaceFolder::PictureJpeg(const std::string& stem) const {
    auto path = Find(stem);
    if (!path) return std::nullopt;
    std::vector<std::uint8_t> bytes = ReadAll(*path);
    // A JPEG goes out byte for byte, which avoids a second lossy encoding. This also holds for
    // JPEG data in a file named .png.
    if (IsJpeg(bytes)) return bytes;
    auto image = DecodeImage(bytes);
    if (!image) throw std::runtime_error(path->string() + " is neither PNG nor JPEG");
    return imagegen::EncodeJpeg(*image);
}

}  // namespace contentservice
