/*
 * Decodes JPEG and PNG files into 8-bit RGBA textures, or reads only their dimensions. DecodeFile
 * and ReadSize open the file, pick the format from its first bytes and rewind before a library
 * takes over. For each format an outer function owns the state struct and the pixel vector, and an
 * inner Run function holds the setjmp and does the library calls. A fatal library error jumps back
 * into that Run function, which returns false; when decoding, the message left in the struct
 * becomes the error text. Limits are checked right after the header, before the pixel buffer is
 * allocated.
 */
#include "platform/ImageDecoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <vector>

#include <png.h>

#include "platform/ImageCodecSupport.h"

namespace platform {

namespace {

using namespace imagecodec;

// Callers pass 32-bit sizes, so the 64-bit product cannot overflow. Both limits apply: with
// maxSide 4096 and maxPixels 10,000,000, an image of 4000 x 3000 passes the side test but fails on
// its 12,000,000 pixels. A negative maxSide counts as 0 and refuses every image.
bool SizeAllowed(std::uint64_t width, std::uint64_t height, const ImageLimits& limits, char* message) {
    if (width == 0 || height == 0) {
        SetMessage(message, "empty image");
        return false;
    }
    const auto maxSide = static_cast<std::uint64_t>(limits.maxSide < 0 ? 0 : limits.maxSide);
    if (width > maxSide || height > maxSide || width * height > limits.maxPixels) {
        std::snprintf(message, kMessageSize, "image too large: %llu x %llu",
                      static_cast<unsigned long long>(width), static_cast<unsigned long long>(height));
        return false;
    }
    return true;
}

// ---- JPEG ----------------------------------------------------------------

struct JpegProgress {
    jpeg_progress_mgr base;  // first: libjpeg hands back a pointer to it
    int maxScans;
};

// libjpeg stops with "no backing store" once its working memory passes max_memory_to_use.
[[noreturn]] void JpegDecodeErrorExit(j_common_ptr cinfo) {
    // msg_code is set by libjpeg before it calls error_exit; all other errors keep their formatted
    // text.
    if (cinfo->err->msg_code == JERR_NO_BACKING_STORE) JpegFail(cinfo, "image needs too much memory");
    JpegErrorExit(cinfo);
}

// Level -1 marks a warning, higher levels are trace output. Warnings other than the early end of
// file are dropped, and decoding goes on.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
    // A truncated file is a damaged file: stop instead of padding it with grey.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) JpegErrorExit(cinfo);
}

// libjpeg calls this repeatedly while it works. A progressive file may hold very many small scans
// that each cost a pass over the image; with maxScans 100, the 101st ends the decode.
void JpegProgressMonitor(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    const auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    const auto* progress = reinterpret_cast<const JpegProgress*>(cinfo->progress);
    if (dinfo->input_scan_number > progress->maxScans) JpegFail(cinfo, "too many progressive scans");
}

// cinfo points at err and progress inside this same struct, so a copy would refer to the
// original's members; copying is therefore disabled. created tells the destructor whether there is
// anything to destroy.
struct JpegDecode {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager err{};
    JpegProgress progress{};
    std::FILE* file = nullptr;
    bool created = false;

    JpegDecode() = default;
    JpegDecode(const JpegDecode&) = delete;
    JpegDecode& operator=(const JpegDecode&) = delete;
    ~JpegDecode() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

bool RunJpeg(JpegDecode& d, const ImageLimits& limits, std::vector<std::uint8_t>& pixels) {
    // Must come before jpeg_create_decompress, which can already fail and needs a handler. The two
    // overrides follow because jpeg_std_error fills in the whole table.
    InstallJpegErrors(d.err, d.cinfo.err);
    d.err.base.emit_message = JpegEmitMessage;
    d.err.base.error_exit = JpegDecodeErrorExit;
    // Returns 0 when first set; each later library error arrives here as a non-zero return, with
    // the text already in d.err.message.
    if (setjmp(d.err.jump) != 0) return false;

    d.created = true;  // a zeroed struct is safe to destroy, even if creating it fails
    // Clears the struct except for its error manager, so the memory limit, source and progress
    // monitor can only be set afterwards.
    jpeg_create_decompress(&d.cinfo);
    d.cinfo.mem->max_memory_to_use = limits.maxJpegMemory;
    jpeg_stdio_src(&d.cinfo, d.file);
    d.progress.base.progress_monitor = JpegProgressMonitor;
    d.progress.maxScans = limits.maxJpegScans;
    d.cinfo.progress = &d.progress.base;

    jpeg_read_header(&d.cinfo, TRUE);
    if (!SizeAllowed(d.cinfo.image_width, d.cinfo.image_height, limits, d.err.message)) return false;
    // Four-component images such as CMYK and YCCK end in the default branch, since libjpeg does
    // not convert those to RGB.
    switch (d.cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE:
        case JCS_YCbCr:
        case JCS_RGB:
            break;
        default:
            SetMessage(d.err.message, "unsupported JPEG colour space");
            return false;
    }
    // jpeg_read_header sets a default output space and jpeg_start_decompress fixes the choice, so
    // this has to stand between them. The format is a libjpeg-turbo extension that fills alpha
    // with 0xFF.
    d.cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&d.cinfo);
    if (d.cinfo.output_components != 4) {
        SetMessage(d.err.message, "unexpected JPEG output layout");
        return false;
    }
    // Widened before multiplying, so the size is computed in size_t. An image of 1000 x 500 has a
    // stride of 4000 and takes 2,000,000 bytes.
    const std::size_t stride = std::size_t{d.cinfo.output_width} * 4;
    pixels.resize(stride * d.cinfo.output_height);
    // Several rows per call spare libjpeg a copy through its own row buffer.
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        JSAMPROW rows[16];
        const JDIMENSION first = d.cinfo.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, d.cinfo.output_height - first);
        // For a height of 50 the requests are at most 16, 16, 16 and 2 rows. The library may
        // return fewer than asked, so each round starts again from output_scanline.
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = pixels.data() + std::size_t{first + i} * stride;
        jpeg_read_scanlines(&d.cinfo, rows, count);
    }
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

engine::TexturePtr DecodeJpeg(std::FILE* file, const ImageLimits& limits, std::string& error) {
    JpegDecode d;
    d.file = file;
    std::vector<std::uint8_t> pixels;
    if (!RunJpeg(d, limits, pixels)) {
        error = std::string("JPEG: ") + d.err.message;
        return nullptr;
    }
    // The output size is still readable after the decode finished, because d is destroyed only
    // when this function returns.
    return std::make_shared<engine::Texture>(static_cast<int>(d.cinfo.output_width),
                                             static_cast<int>(d.cinfo.output_height), std::move(pixels));
}

// ---- PNG -----------------------------------------------------------------

struct PngDecode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int passes = 1;
    char message[kMessageSize] = {};

    PngDecode() = default;
    PngDecode(const PngDecode&) = delete;
    PngDecode& operator=(const PngDecode&) = delete;
    ~PngDecode() {
        // info stays null when creating it failed, and the read struct is then destroyed alone.
        if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
};

// libpng requires an error handler not to return. The message is copied first, because the text
// may not outlive the jump.
void PngError(png_structp png, png_const_charp text) {
    auto* d = static_cast<PngDecode*>(png_get_error_ptr(png));
    SetMessage(d->message, text);
    png_longjmp(png, 1);
}

// Replaces libpng's default of printing warnings to stderr.
void PngWarning(png_structp, png_const_charp) {}

bool RunPng(PngDecode& d, const ImageLimits& limits, std::vector<std::uint8_t>& pixels) {
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, PngError, PngWarning);
    if (d.png != nullptr) d.info = png_create_info_struct(d.png);
    if (d.png == nullptr || d.info == nullptr) {
        SetMessage(d.message, "out of memory");
        return false;
    }
    // The jump buffer lives inside the png struct, so it can be set only once that exists.
    if (setjmp(png_jmpbuf(d.png)) != 0) return false;

    png_init_io(d.png, d.file);
    png_read_info(d.png, d.info);
    png_get_IHDR(d.png, d.info, &d.width, &d.height, &d.bitDepth, &d.colorType, nullptr, nullptr, nullptr);
    if (!SizeAllowed(d.width, d.height, limits, d.message)) return false;

    // The steps from here to the filler turn every colour type into four 8-bit channels. A 16-bit
    // grey image without transparency, for instance, is scaled to 8 bits, expanded to RGB and
    // given a filler byte of 0xFF as alpha.
    if (d.colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(d.png);
    if (d.colorType == PNG_COLOR_TYPE_GRAY && d.bitDepth < 8) png_set_expand_gray_1_2_4_to_8(d.png);
    // A tRNS chunk supplies alpha for palette, grey or RGB images, so the opaque filler is added
    // only when neither it nor an alpha channel exists.
    const bool hasTransparency = png_get_valid(d.png, d.info, PNG_INFO_tRNS) != 0;
    if (hasTransparency) png_set_tRNS_to_alpha(d.png);
    if (d.bitDepth == 16) png_set_scale_16(d.png);
    if ((d.colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(d.png);
    if ((d.colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparency) png_set_filler(d.png, 0xFF, PNG_FILLER_AFTER);
    // Gives 7 for an interlaced image and 1 otherwise. It must precede png_read_update_info, after
    // which the row size below reflects all the requested conversions.
    d.passes = png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);

    const std::size_t stride = std::size_t{d.width} * 4;
    if (png_get_rowbytes(d.png, d.info) != stride) {
        SetMessage(d.message, "unexpected PNG output layout");
        return false;
    }
    pixels.resize(stride * d.height);
    // Each pass of an interlaced image adds pixels to rows filled by earlier ones, so all passes
    // must go over the same, uncleared buffer.
    for (int pass = 0; pass < d.passes; ++pass) {
        for (png_uint_32 y = 0; y < d.height; ++y) png_read_row(d.png, pixels.data() + y * stride, nullptr);
    }
    // Reads the chunks after the pixel data, so an error there still fails the decode although all
    // rows are present.
    png_read_end(d.png, nullptr);
    return true;
}

engine::TexturePtr DecodePng(std::FILE* file, const ImageLimits& limits, std::string& error) {
    PngDecode d;
    d.file = file;
    std::vector<std::uint8_t> pixels;
    if (!RunPng(d, limits, pixels)) {
        error = std::string("PNG: ") + d.message;
        return nullptr;
    }
    return std::make_shared<engine::Texture>(static_cast<int>(d.width), static_cast<int>(d.height),
                                             std::move(pixels));
}

// Stops after the header, so no pixel memory is needed and no ImageLimits apply. On failure size
// is left unchanged and the message is not passed on.
bool RunJpegHeader(JpegDecode& d, ImageSize& size) {
    InstallJpegErrors(d.err, d.cinfo.err);
    if (setjmp(d.err.jump) != 0) return false;
    d.created = true;
    jpeg_create_decompress(&d.cinfo);
    jpeg_stdio_src(&d.cinfo, d.file);
    jpeg_read_header(&d.cinfo, TRUE);
    // The bound keeps the conversion from unsigned to int in range.
    size = {static_cast<int>(std::min<JDIMENSION>(d.cinfo.image_width, JPEG_MAX_DIMENSION)),
            static_cast<int>(std::min<JDIMENSION>(d.cinfo.image_height, JPEG_MAX_DIMENSION))};
    return true;
}

bool RunPngHeader(PngDecode& d, ImageSize& size) {
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, PngError, PngWarning);
    if (d.png != nullptr) d.info = png_create_info_struct(d.png);
    if (d.png == nullptr || d.info == nullptr) return false;
    if (setjmp(png_jmpbuf(d.png)) != 0) return false;
    png_init_io(d.png, d.file);
    png_read_info(d.png, d.info);
    png_get_IHDR(d.png, d.info, &d.width, &d.height, &d.bitDepth, &d.colorType, nullptr, nullptr, nullptr);
    // libpng refuses sides past 2^31 - 1 by default.
    size = {static_cast<int>(d.width), static_cast<int>(d.height)};
    return true;
}

}  // namespace

// Any failure, from a missing file to a damaged header, gives nullopt without a reason. The result
// describes the header only; the pixel data may still fail to decode.
std::optional<ImageSize> ImageDecoder::ReadSize(const std::string& path) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    std::uint8_t head[8] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file.get());
    // Both libraries expect to read the signature themselves, so the file goes back to its start.
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) return std::nullopt;
    ImageSize size;
    switch (Sniff({head, got})) {
        case ImageFormat::Jpeg: {
            JpegDecode d;
            d.file = file.get();
            if (RunJpegHeader(d, size)) return size;
            break;
        }
        case ImageFormat::Png: {
            PngDecode d;
            d.file = file.get();
            if (RunPngHeader(d, size)) return size;
            break;
        }
        case ImageFormat::Unknown: break;
    }
    return std::nullopt;
}

// Checks the length before each comparison, so a short or empty head gives Unknown. Callers pass
// only the bytes actually read.
ImageFormat ImageDecoder::Sniff(std::span<const std::uint8_t> head) {
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return ImageFormat::Jpeg;
    if (head.size() >= 8 && std::memcmp(head.data(), kPng, 8) == 0) return ImageFormat::Png;
    return ImageFormat::Unknown;
}

engine::TexturePtr ImageDecoder::DecodeFile(const std::string& path, std::string& error, const ImageLimits& limits) {
    error.clear();
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot open " + path + ": " + std::error_code(errno, std::generic_category()).message();
        return nullptr;
    }
    std::uint8_t head[8] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file.get());
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
        error = "cannot read " + path;
        return nullptr;
    }
    // The pixel vector can throw on a large image. Unwinding then destroys the library state and
    // closes the file, and the caller sees an error text rather than an exception.
    try {
        switch (Sniff({head, got})) {
            case ImageFormat::Jpeg: return DecodeJpeg(file.get(), limits, error);
            case ImageFormat::Png: return DecodePng(file.get(), limits, error);
            case ImageFormat::Unknown: break;
        }
    } catch (const std::bad_alloc&) {
        error = "out of memory decoding " + path;
        return nullptr;
    }
    error = "not a JPEG or PNG image: " + path;
    return nullptr;
}

}  // namespace platform
