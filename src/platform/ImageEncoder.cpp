/*
 * Turns RGBA8 pixel buffers into PNG or JPEG bytes in memory, and for the Write calls puts those
 * bytes into a file. Each encode checks the buffer length against the dimensions, then hands a
 * state struct to a Run function that drives the codec. Both codecs report errors by longjmp, so
 * the setjmp sits in the Run function while everything that needs a destructor lives in the
 * struct, one frame further out. The file is opened only after encoding has succeeded, so a failed
 * encode leaves an existing file untouched.
 */
#include "platform/ImageEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <system_error>

#include <png.h>

#include "platform/ImageCodecSupport.h"

namespace platform {

namespace {

using namespace imagecodec;

// The codecs read rows through raw pointers and cannot see the buffer's end, so its length must
// match exactly: 2 x 3 pixels need 24 bytes. The sign test comes first because a negative side
// would turn into a huge value in the size_t casts.
bool CheckPixels(int width, int height, std::span<const std::uint8_t> rgba, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "image has no pixels";
        return false;
    }
    if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "pixel buffer does not match " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    return true;
}

// ---- JPEG ----------------------------------------------------------------

struct JpegEncode {
    jpeg_compress_struct cinfo{};
    JpegErrorManager err{};
    unsigned char* buffer = nullptr;  // malloc'd by libjpeg's memory destination
    unsigned long size = 0;
    bool created = false;

    JpegEncode() = default;
    // A copy would own the same buffer twice, and cinfo refers to the err member of its own
    // object.
    JpegEncode(const JpegEncode&) = delete;
    JpegEncode& operator=(const JpegEncode&) = delete;
    ~JpegEncode() {
        if (created) jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

// An error inside libjpeg makes setjmp return a second time, now non-zero, and the function gives
// false with the text left in e.err.message. Keep locals here trivially destructible, since the
// jump runs no destructors.
bool RunJpegEncode(JpegEncode& e, int width, int height, std::span<const std::uint8_t> rgba, int quality) {
    // The handler has to be in place before jpeg_create_compress, which can itself report an error
    // through cinfo.err.
    InstallJpegErrors(e.err, e.cinfo.err);
    if (setjmp(e.err.jump) != 0) return false;

    e.created = true;
    jpeg_create_compress(&e.cinfo);
    jpeg_mem_dest(&e.cinfo, &e.buffer, &e.size);
    e.cinfo.image_width = static_cast<JDIMENSION>(width);
    e.cinfo.image_height = static_cast<JDIMENSION>(height);
    e.cinfo.input_components = 4;
    e.cinfo.in_color_space = JCS_EXT_RGBA;
    // The defaults are chosen from in_color_space, so that is set before this call; they also
    // reset the quality tables, so jpeg_set_quality comes after it.
    jpeg_set_defaults(&e.cinfo);
    jpeg_set_quality(&e.cinfo, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&e.cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop. At a width of 100
    // the stride is 400, so row 2 starts at byte 800.
    while (e.cinfo.next_scanline < e.cinfo.image_height) {
        // libjpeg only reads the row; its API has no const.
        JSAMPROW row = const_cast<JSAMPROW>(rgba.data() + std::size_t{e.cinfo.next_scanline} * stride);
        jpeg_write_scanlines(&e.cinfo, &row, 1);
    }
    // Flushes the last data and stores the final buffer address and length in e.buffer and e.size.
    jpeg_finish_compress(&e.cinfo);
    return true;
}

// ---- PNG -----------------------------------------------------------------

struct PngEncode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<std::uint8_t> out;
    char message[kMessageSize] = {};

    PngEncode() = default;
    // libpng keeps this object's address as its error and output pointer, so the object must stay
    // where it is.
    PngEncode(const PngEncode&) = delete;
    PngEncode& operator=(const PngEncode&) = delete;
    ~PngEncode() {
        if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
};

// libpng requires that an error handler does not return. The text is stored in the struct first,
// then control jumps to the setjmp in RunPngEncode.
void PngError(png_structp png, png_const_charp text) {
    auto* e = static_cast<PngEncode*>(png_get_error_ptr(png));
    SetMessage(e->message, text);
    png_longjmp(png, 1);
}

// Drops warnings; with a null handler libpng would print them to stderr.
void PngWarning(png_structp, png_const_charp) {}

void PngWriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* e = static_cast<PngEncode*>(png_get_io_ptr(png));
    bool grown = true;
    try {
        e->out.insert(e->out.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        grown = false;  // no exception may cross libpng's frames
    }
    // Raised only after the catch block has ended, because png_error jumps out of this function
    // and must not leave an exception half handled.
    if (!grown) png_error(png, "out of memory");
}

// The vector needs no flushing, but a null callback would select libpng's default, which treats
// the output pointer as a FILE.
void PngFlush(png_structp) {}

bool RunPngEncode(PngEncode& e, int width, int height, std::span<const std::uint8_t> rgba) {
    e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &e, PngError, PngWarning);
    if (e.png != nullptr) e.info = png_create_info_struct(e.png);
    if (e.png == nullptr || e.info == nullptr) {
        SetMessage(e.message, "out of memory");
        return false;
    }
    // The jump buffer lives inside the png struct, so it can be armed only once that exists.
    if (setjmp(png_jmpbuf(e.png)) != 0) return false;

    png_set_write_fn(e.png, &e, PngWriteBytes, PngFlush);
    png_set_IHDR(e.png, e.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(e.png, e.info);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) png_write_row(e.png, rgba.data() + static_cast<std::size_t>(y) * stride);
    png_write_end(e.png, nullptr);
    return true;
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    bool ok = false;
    {
        FilePtr file(std::fopen(path.c_str(), "wb"));
        if (!file) {
            error = "cannot write " + path + ": " + std::error_code(errno, std::generic_category()).message();
            return false;
        }
        ok = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
        // Closing writes out what is still buffered, so a full disk may show up only here. fclose
        // stands left of && so that it runs even after a short write, and release() keeps FilePtr
        // from closing the file again.
        ok = std::fclose(file.release()) == 0 && ok;
    }
    if (!ok) {
        error = "cannot write " + path;
        std::remove(path.c_str());
    }
    return ok;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ImageEncoder::EncodePng(int width, int height,
                                                                 std::span<const std::uint8_t> rgba,
                                                                 std::string& error) {
    error.clear();
    if (!CheckPixels(width, height, rgba, error)) return std::nullopt;
    PngEncode e;
    if (!RunPngEncode(e, width, height, rgba)) {
        error = std::string("PNG: ") + e.message;
        return std::nullopt;
    }
    // The move is spelled out because a member of a local is not moved implicitly; without it the
    // whole image would be copied.
    return std::move(e.out);
}

std::optional<std::vector<std::uint8_t>> ImageEncoder::EncodeJpeg(int width, int height,
                                                                  std::span<const std::uint8_t> rgba, int quality,
                                                                  std::string& error) {
    error.clear();
    if (!CheckPixels(width, height, rgba, error)) return std::nullopt;
    JpegEncode e;
    if (!RunJpegEncode(e, width, height, rgba, quality)) {
        error = std::string("JPEG: ") + e.err.message;
        return std::nullopt;
    }
    // A vector cannot take over malloc'd memory, and the buffer is freed along with e, so the
    // bytes are copied.
    return std::vector<std::uint8_t>(e.buffer, e.buffer + e.size);
}

bool ImageEncoder::WritePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba,
                            std::string& error) {
    auto bytes = EncodePng(width, height, rgba, error);
    return bytes && WriteBytes(path, *bytes, error);
}

bool ImageEncoder::WritePng(const std::string& path, const engine::Texture& texture, std::string& error) {
    return WritePng(path, texture.width(), texture.height(), texture.pixels(), error);
}

bool ImageEncoder::WriteJpeg(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba,
                             int quality, std::string& error) {
    auto bytes = EncodeJpeg(width, height, rgba, quality, error);
    return bytes && WriteBytes(path, *bytes, error);
}

}  // namespace platform
