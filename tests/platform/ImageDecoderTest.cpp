/*
 * Writes image bytes to temporary files, decodes them and checks either the RGBA pixels or the
 * error text. Ordinary pictures come from ImageEncoder; the small PNG and JPEG writers here supply
 * other layouts, false sizes and damage. The fixture's Decode gives each byte array its own file
 * and passes it to DecodeFile, while Sniff is tested on bytes in memory. Several refusal tests
 * check the message as well as the null result, because the same bytes could also fail for a
 * different reason.
 */
#include "platform/ImageDecoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "platform/ImageEncoder.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

using platform::ImageDecoder;
using platform::ImageEncoder;
using platform::ImageFormat;
using platform::ImageLimits;
using Bytes = std::vector<std::uint8_t>;

namespace {

// ---- hand-made PNG files, for layouts the encoder never writes ----------

std::uint32_t Crc32(const Bytes& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t byte : data) {
        crc ^= byte;
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch. Bits leave at the low end, which is why the constant is the
        // bit-reversed form that PNG uses.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBE32(Bytes& out, std::uint32_t v) {
    // The shift has to be signed: it ends the loop by reaching -8. The value 13 comes out as 00 00
    // 00 0D.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(Bytes& out, const std::string& type, const Bytes& data) {
    // The length counts the data alone, while the checksum below covers the type and the data. An
    // empty chunk such as IEND therefore has length 0 but still a checksum over its four type
    // letters.
    PutBE32(out, static_cast<std::uint32_t>(data.size()));
    Bytes body(type.begin(), type.end());
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBE32(out, Crc32(body));
}

// A zlib stream of one stored (uncompressed) block.
Bytes Zlib(const Bytes& raw) {
    // Two bytes of zlib header, then a block header that marks a stored block as the last one.
    // With only one block, raw can hold at most 65535 bytes, the most the 16-bit length can
    // express.
    Bytes out = {0x78, 0x01, 0x01};
    const auto len = static_cast<std::uint16_t>(raw.size());
    // A stored block repeats its length with the bits inverted, and both go out low byte first,
    // unlike the big-endian numbers elsewhere in a PNG. For 4 bytes this gives 04 00 FB FF.
    const auto nlen = static_cast<std::uint16_t>(~len);
    out.insert(out.end(), {static_cast<std::uint8_t>(len), static_cast<std::uint8_t>(len >> 8),
                           static_cast<std::uint8_t>(nlen), static_cast<std::uint8_t>(nlen >> 8)});
    out.insert(out.end(), raw.begin(), raw.end());
    // Adler-32 of the uncompressed bytes: a starts at 1 and sums the bytes, b sums the successive
    // values of a. For empty input the result is 1.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBE32(out, (b << 16) | a);
    return out;
}

struct PngChunk {
    std::string type;
    Bytes data;
};

// `scanlines` carry their filter byte; `extra` chunks go between IHDR and IDAT.
Bytes MakePng(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colourType,
              const Bytes& scanlines, const std::vector<PngChunk>& extra = {}, std::uint8_t interlace = 0) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    PutBE32(ihdr, width);
    PutBE32(ihdr, height);
    // After depth and colour type come the compression and filter methods, for which PNG defines
    // only 0, then the interlace flag. Together with the two sizes this makes the 13 bytes of
    // IHDR.
    ihdr.insert(ihdr.end(), {depth, colourType, 0, 0, interlace});
    PutChunk(out, "IHDR", ihdr);
    for (const auto& chunk : extra) PutChunk(out, chunk.type, chunk.data);
    // Nothing ties the scanlines to the width and height, so a caller can declare a huge picture
    // and pass no pixels. The checksums are still right, which leaves the declared size or the
    // lack of data as the reason to refuse the file.
    PutChunk(out, "IDAT", Zlib(scanlines));
    PutChunk(out, "IEND", {});
    return out;
}

// ---- JPEG files in colour spaces and scan layouts the encoder does not make ----

Bytes MakeJpeg(int width, int height, J_COLOR_SPACE space, int components, std::uint8_t value, bool progressive) {
    // Makes a picture in which each sample equals value, so a test can predict the decoded colour
    // without keeping a source image. The components argument must fit the colour space: 1 for
    // grey, 3 for RGB, 4 for CMYK.
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    // The error handler must be in place before jpeg_create_compress, which already reports
    // problems through it. The standard handler ends the process on a fatal error.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // The defaults depend on in_color_space, so that is set first. Quality and progression come
    // afterwards because this call would overwrite them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(static_cast<std::size_t>(width * components), value);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rowPtr = row.data();
        jpeg_write_scanlines(&cinfo, &rowPtr, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // buffer and size are final only after jpeg_finish_compress. The library allocated the memory
    // because buffer started as null, and destroying the compressor does not release it, hence the
    // copy and the free.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes EncodeJpeg(int width, int height, const Bytes& rgba) {
    std::string error;
    auto bytes = ImageEncoder::EncodeJpeg(width, height, rgba, 95, error);
    // A failed expectation does not stop the test: the caller gets an empty array and carries on.
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or(Bytes{});
}

Bytes EncodePng(int width, int height, const Bytes& rgba) {
    std::string error;
    auto bytes = ImageEncoder::EncodePng(width, height, rgba, error);
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or(Bytes{});
}

// Rewrites the frame header's height and width (any SOF marker).
Bytes WithJpegSize(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
    // Starts after the two-byte start marker and patches the first FF C0 (baseline) or FF C2
    // (progressive). From the marker, two length bytes and one precision byte come before the
    // height at offset 5 and the width at offset 7. The compressed data stays as it was, so only
    // the declared size changes.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(height);
            jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(width);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

Bytes Truncated(Bytes bytes, std::size_t keep) {
    // The minimum matters because resize would otherwise pad a short array with zeros instead of
    // leaving it alone.
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

class ImageDecoderTest : public ::testing::Test {
protected:
    engine::TexturePtr Decode(const Bytes& bytes, std::string& error, const ImageLimits& limits = {}) {
        // The counter gives each call a new file name, so a test that decodes many cases never
        // reads back an earlier one.
        const std::string path = tmp.file("image" + std::to_string(counter++));
        EXPECT_TRUE(testsupport::WriteBytes(path, bytes));
        return ImageDecoder::DecodeFile(path, error, limits);
    }

    testsupport::TempDir tmp;
    int counter = 0;
};

}  // namespace

TEST_F(ImageDecoderTest, PngRoundTripIsExactAndJpegIsClose) {
    const int w = 13, h = 7;  // odd sizes catch stride mistakes
    const Bytes pattern = testsupport::PatternPixels(w, h);
    std::string error;

    auto png = Decode(EncodePng(w, h, pattern), error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(png->width(), w);
    EXPECT_EQ(png->height(), h);
    EXPECT_EQ(png->pixels(), pattern);

    // A smooth picture, top row dark and bottom row bright, so rows must come top to bottom.
    const int jw = 32, jh = 24;
    // The largest values are 23 * 10 = 230 and 31 * 8 = 248, so neither gradient wraps around in a
    // byte. A picture decoded upside down would be off by 230 in red on its first row, far beyond
    // the tolerance of 12.
    Bytes smooth(static_cast<std::size_t>(jw * jh * 4));
    for (int y = 0; y < jh; ++y) {
        for (int x = 0; x < jw; ++x) {
            std::uint8_t* p = &smooth[static_cast<std::size_t>((y * jw + x) * 4)];
            p[0] = static_cast<std::uint8_t>(y * 10);
            p[1] = static_cast<std::uint8_t>(x * 8);
            p[2] = 128;
            p[3] = 7;  // alpha is not stored in JPEG
        }
    }
    auto jpeg = Decode(EncodeJpeg(jw, jh, smooth), error);
    ASSERT_TRUE(jpeg) << error;
    ASSERT_EQ(jpeg->width(), jw);
    ASSERT_EQ(jpeg->height(), jh);
    const auto& px = jpeg->pixels();
    ASSERT_EQ(px.size(), smooth.size());
    int worst = 0;
    for (std::size_t i = 0; i < px.size(); i += 4) {
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(px[i + c] - smooth[i + c]));
        // JPEG carries no alpha, so the decoder must fill in 255 and not the 7 from the source.
        ASSERT_EQ(px[i + 3], 255);
    }
    EXPECT_LE(worst, 12);
}

TEST_F(ImageDecoderTest, PngLayoutsBecomeRgba8) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        std::uint8_t depth, colourType, interlace;
        Bytes scanlines;
        std::vector<PngChunk> extra;
        Bytes expected;
    };
    // Each scanline starts with filter byte 0, meaning unfiltered. In "grey 1" the top bit is the
    // left pixel, so 0b10000000 is white then black. In "rgb 16", 0x1234 becomes 18 whether the
    // low byte is dropped or the value is rounded. The one-entry tRNS of the palette case covers
    // colour 0 only, leaving colour 1 opaque. The colour key is three 16-bit values, 1, 2, 3, and
    // makes just the matching pixel transparent.
    const std::vector<Case> cases = {
        {"grey 8", 2, 1, 8, 0, 0, {0, 0x00, 0x80}, {}, {0, 0, 0, 255, 128, 128, 128, 255}},
        {"grey 1", 2, 1, 1, 0, 0, {0, 0b10000000}, {}, {255, 255, 255, 255, 0, 0, 0, 255}},
        {"grey alpha", 1, 1, 8, 4, 0, {0, 0x40, 0x80}, {}, {64, 64, 64, 128}},
        {"rgb 8", 1, 1, 8, 2, 0, {0, 1, 2, 3}, {}, {1, 2, 3, 255}},
        {"rgb 16", 1, 1, 16, 2, 0, {0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, {}, {18, 86, 154, 255}},
        {"rgba 8", 1, 1, 8, 6, 0, {0, 1, 2, 3, 4}, {}, {1, 2, 3, 4}},
        {"palette with alpha", 2, 1, 8, 3, 0, {0, 0, 1},
         {{"PLTE", {10, 20, 30, 40, 50, 60}}, {"tRNS", {128}}},
         {10, 20, 30, 128, 40, 50, 60, 255}},
        {"rgb colour key", 2, 1, 8, 2, 0, {0, 1, 2, 3, 4, 5, 6},
         {{"tRNS", {0, 1, 0, 2, 0, 3}}},
         {1, 2, 3, 0, 4, 5, 6, 255}},
        // Adam7 on 2 x 2: pass 1 holds (0,0), pass 6 holds (1,0), pass 7 the second row.
        {"interlaced", 2, 2, 8, 2, 1, {0, 1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 4, 4, 4}, {},
         {1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto texture = Decode(MakePng(c.width, c.height, c.depth, c.colourType, c.scanlines, c.extra, c.interlace),
                              error);
        ASSERT_TRUE(texture) << error;
        EXPECT_EQ(texture->width(), static_cast<int>(c.width));
        EXPECT_EQ(texture->height(), static_cast<int>(c.height));
        EXPECT_EQ(texture->pixels(), c.expected);
    }
}

TEST_F(ImageDecoderTest, JpegColourSpaces) {
    std::string error;
    auto grey = Decode(MakeJpeg(8, 8, JCS_GRAYSCALE, 1, 200, false), error);
    ASSERT_TRUE(grey) << error;
    // The tolerance allows for JPEG loss, but the three channels must be identical because they
    // come from one grey sample.
    for (std::size_t i = 0; i < grey->pixels().size(); i += 4) {
        ASSERT_NEAR(grey->pixels()[i], 200, 2);
        ASSERT_EQ(grey->pixels()[i], grey->pixels()[i + 1]);
        ASSERT_EQ(grey->pixels()[i], grey->pixels()[i + 2]);
        ASSERT_EQ(grey->pixels()[i + 3], 255);
    }

    auto progressive = Decode(MakeJpeg(16, 16, JCS_RGB, 3, 90, true), error);
    ASSERT_TRUE(progressive) << error;
    EXPECT_NEAR(progressive->pixels()[0], 90, 2);

    // CMYK is refused, not converted, and the message must name the colour space so that this is
    // not mistaken for a damaged file.
    EXPECT_FALSE(Decode(MakeJpeg(8, 8, JCS_CMYK, 4, 50, false), error));
    EXPECT_NE(error.find("colour space"), std::string::npos) << error;
}

TEST_F(ImageDecoderTest, DamagedFilesFailCleanly) {
    const Bytes jpeg = EncodeJpeg(64, 64, testsupport::PatternPixels(64, 64));
    const Bytes png = EncodePng(64, 64, testsupport::PatternPixels(64, 64));
    // The header chunk's checksum occupies offsets 29 to 32: 8 signature bytes, 4 of length, 4 of
    // type and 13 of data come before it.
    Bytes badCrc = png;
    badCrc[29] ^= 0xFF;  // last byte of the header chunk's checksum
    Bytes badData = png;
    for (std::size_t i = 60; i < 120 && i < badData.size(); ++i) badData[i] ^= 0x5A;  // inside IDAT

    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The cut files have to fail outright: a picture with only its upper part filled in does not
    // count as decoded. The last case has valid checksums and an empty pixel stream, so only the
    // missing rows can give it away.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"jpeg signature only", {0xFF, 0xD8, 0xFF}},
        {"jpeg cut in half", Truncated(jpeg, jpeg.size() / 2)},
        {"jpeg cut after the header", Truncated(jpeg, 200)},
        {"png signature only", Truncated(png, 8)},
        {"png cut in half", Truncated(png, png.size() / 2)},
        {"png header checksum", badCrc},
        {"png damaged pixels", badData},
        {"png without pixels", MakePng(4, 4, 8, 2, {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Decode(c.bytes, error));
        EXPECT_FALSE(error.empty());
    }

    std::string error;
    // The file name is the word searched for, so a message that quotes the path passes.
    EXPECT_FALSE(ImageDecoder::DecodeFile(tmp.file("missing"), error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_FALSE(ImageDecoder::DecodeFile(tmp.str(), error));  // a folder
    EXPECT_FALSE(error.empty());
}

TEST_F(ImageDecoderTest, OversizeImagesAreRefusedBeforeTheirPixelsAreAllocated) {
    // 60000 x 60000 RGBA is 14 GB: a decoder that allocated first would die here.
    const Bytes jpeg = EncodeJpeg(16, 16, testsupport::PatternPixels(16, 16));
    struct Case {
        const char* name;
        Bytes bytes;
        ImageLimits limits;
    };
    // The false sizes have too little pixel data behind them, so they would fail later anyway; the
    // message shows that the size was the reason. The pixel count case has sides of 40, within
    // 100, but 40 * 40 = 1600 pixels against 1000. Limits not named in a case keep their defaults.
    const std::vector<Case> cases = {
        {"jpeg side", WithJpegSize(jpeg, 60000, 60000), {}},
        {"jpeg one long side", WithJpegSize(jpeg, 16385, 16), {}},
        {"png side", MakePng(60000, 60000, 8, 6, {}), {}},
        {"png one long side", MakePng(1, 16385, 8, 6, {}), {}},
        {"pixel count", EncodePng(40, 40, testsupport::PatternPixels(40, 40)), {.maxSide = 100, .maxPixels = 1000}},
        {"jpeg side under a small cap", jpeg, {.maxSide = 8}},
        {"progressive scans", MakeJpeg(16, 16, JCS_RGB, 3, 90, true), {.maxJpegScans = 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Decode(c.bytes, error, c.limits));
        EXPECT_TRUE(error.find("too large") != std::string::npos || error.find("too many") != std::string::npos)
            << error;
    }

    // The caps are inclusive: an image exactly at them decodes.
    std::string error;
    // 40 * 25 is exactly 1000, so both the side and the pixel count sit on their limits.
    EXPECT_TRUE(Decode(EncodePng(40, 25, testsupport::PatternPixels(40, 25)), error,
                       {.maxSide = 40, .maxPixels = 1000}))
        << error;
}

TEST_F(ImageDecoderTest, DefaultCapsFitFacesAndThumbnails) {
    // A face is 1536 pixels square; nothing the viewer shows needs a side past 4096.
    const Bytes jpeg = EncodeJpeg(16, 16, testsupport::PatternPixels(16, 16));
    struct Case {
        const char* name;
        Bytes bytes;
        bool decodes;
    };
    // No limits are passed, so this pins the defaults: 4096 x 1 decodes and 4097 x 1 does not.
    // With so few pixels, only the side can be the cause. The face is just 4 rows high, which
    // tests its width cheaply.
    const std::vector<Case> cases = {
        {"jpeg past the side", WithJpegSize(jpeg, 4097, 16), false},
        {"png past the side", MakePng(4097, 1, 8, 6, {}), false},
        {"png tall", MakePng(1, 4097, 8, 6, {}), false},
        {"png at the side", EncodePng(4096, 1, testsupport::PatternPixels(4096, 1)), true},
        {"a face", EncodePng(1536, 4, testsupport::PatternPixels(1536, 4)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(Decode(c.bytes, error) != nullptr, c.decodes) << error;
        if (!c.decodes) {
            EXPECT_NE(error.find("too large"), std::string::npos) << error;
        }
    }
}

TEST_F(ImageDecoderTest, JpegWorkingMemoryIsCapped) {
    // A progressive file keeps every coefficient of the picture; a baseline one a few rows.
    const ImageLimits small{.maxJpegMemory = 64 << 10};
    std::string error;
    EXPECT_FALSE(Decode(MakeJpeg(512, 512, JCS_RGB, 3, 90, true), error, small));
    EXPECT_NE(error.find("too much memory"), std::string::npos) << error;
    // Same picture and same limit, so the refusal above depends on the scan layout and not on the
    // dimensions. The next line shows that the default limit has room for the progressive form.
    EXPECT_TRUE(Decode(MakeJpeg(512, 512, JCS_RGB, 3, 90, false), error, small)) << error;
    EXPECT_TRUE(Decode(MakeJpeg(512, 512, JCS_RGB, 3, 90, true), error)) << error;
}

TEST(ImageDecoderSniffTest, FormatComesFromTheFirstBytes) {
    EXPECT_EQ(ImageDecoder::Sniff(Bytes{0xFF, 0xD8, 0xFF, 0xE0}), ImageFormat::Jpeg);
    EXPECT_EQ(ImageDecoder::Sniff(Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), ImageFormat::Png);
    // The first half of the PNG signature is not enough, and an input shorter than a signature,
    // even an empty one, must give Unknown.
    EXPECT_EQ(ImageDecoder::Sniff(Bytes{0x89, 'P', 'N', 'G'}), ImageFormat::Unknown);
    EXPECT_EQ(ImageDecoder::Sniff(Bytes{'G', 'I', 'F', '8'}), ImageFormat::Unknown);
    EXPECT_EQ(ImageDecoder::Sniff(Bytes{}), ImageFormat::Unknown);
}
