/*
 * Encodes an Image as JPEG or PNG bytes in memory and writes bytes to disk by way of a temporary
 * file. The JPEG path is in two layers: EncodeJpeg owns the vectors and the output buffer, while
 * CompressInto makes the libjpeg calls and reports failure as false plus a message. That split
 * lets EncodeJpeg free the buffer and throw in ordinary C++, after the jump out of libjpeg has
 * ended.
 */
#include "imagegen/Codec.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace imagegen {

namespace {

// mgr must stay the first member: libjpeg hands back only a pointer to it, and JpegErrorExit casts
// that to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return, so it jumps back to the setjmp in
// CompressInto.
extern "C" void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Kept free of objects with destructors: libjpeg leaves by longjmp on error.
bool CompressInto(const Image& image, int quality, unsigned char** out, unsigned long* outSize,
                  const unsigned char* rgbRows, char* message) {
    jpeg_compress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    if (setjmp(err.jump) != 0) {
        // err is local to this call, so the text is copied to the caller's buffer before
        // returning.
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_CreateCompress(&cinfo, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(image.width()) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgbRows + stride * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality) {
    std::vector<std::uint8_t> rgb;
    if (image.channels() == 3) {
        rgb = image.pixels();
    } else {
        rgb.reserve(image.pixels().size() / 4 * 3);
        // Copies three bytes out of four: 8 bytes of RGBA, two pixels, become 6 bytes of RGB.
        for (std::size_t i = 0; i < image.pixels().size(); i += 4)
            rgb.insert(rgb.end(), image.pixels().begin() + static_cast<long>(i),
                       image.pixels().begin() + static_cast<long>(i) + 3);
    }
    unsigned char* buffer = nullptr;  // libjpeg's own allocation, freed below
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok = CompressInto(image, quality, &buffer, &size, rgb.data(), message);
    std::vector<std::uint8_t> out;
    if (ok && buffer) out.assign(buffer, buffer + size);
    // Freed before the throw below, so a failed encoding does not leak it; free accepts null.
    std::free(buffer);
    if (!ok) throw std::runtime_error(std::string("JPEG encoding failed: ") + message);
    return out;
}

std::vector<std::uint8_t> EncodePng(const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width());
    png.height = static_cast<png_uint_32>(image.height());
    png.format = image.channels() == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With a null buffer this pass only works out the size needed for the vector.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels().data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG encoding failed: ") + png.message);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels().data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG encoding failed: ") + png.message);
    out.resize(size);
    png_image_free(&png);
    return out;
}

void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    // An error here is ignored, since opening the file below then fails and throws.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path tmp = path;
    // Staying in the target's folder keeps both names on one filesystem, which rename needs.
    tmp += ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out so a full disk shows up in the check below.
        out.flush();
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        throw std::runtime_error("cannot write " + path.string());
    }
}

void WriteFileAtomic(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace imagegen
