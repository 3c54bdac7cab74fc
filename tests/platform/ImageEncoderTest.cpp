/*
 * Writes small generated PNGs and reads them back through the decoder, then gives the encoder
 * sizes that do not match the pixels and a path it cannot write to. JPEG is covered by its
 * refusals alone.
 */
#include "platform/ImageEncoder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ImageDecoder.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

using platform::ImageEncoder;

TEST(ImageEncoderTest, WritesAFileTheDecoderReadsBack) {
    testsupport::TempDir tmp;
    auto texture = std::make_shared<engine::Texture>(3, 2, testsupport::PatternPixels(3, 2));
    std::string error;
    ASSERT_TRUE(ImageEncoder::WritePng(tmp.file("shot.png"), *texture, error)) << error;
    auto back = platform::ImageDecoder::DecodeFile(tmp.file("shot.png"), error);
    ASSERT_TRUE(back) << error;
    // PNG is lossless, so exact equality is the right check; a JPEG round trip could not be
    // compared this way.
    EXPECT_EQ(back->pixels(), texture->pixels());

    // Replaces an existing file.
    ASSERT_TRUE(ImageEncoder::WritePng(tmp.file("shot.png"), 1, 1, testsupport::SolidPixels(1, 1, 9, 9, 9), error));
    back = platform::ImageDecoder::DecodeFile(tmp.file("shot.png"), error);
    ASSERT_TRUE(back) << error;
    // The first image was 3 wide, so a width of 1 proves the second write took effect.
    EXPECT_EQ(back->width(), 1);
}

TEST(ImageEncoderTest, RefusesPixelsThatDoNotMatchTheSizeAndUnwritablePaths) {
    testsupport::TempDir tmp;
    std::string error;
    const auto px = testsupport::SolidPixels(4, 4, 1, 2, 3);
    // The buffer holds 4 by 4 pixels, one row short of 4 by 5.
    EXPECT_FALSE(ImageEncoder::EncodePng(4, 5, px, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ImageEncoder::EncodeJpeg(0, 4, {}, 90, error));
    EXPECT_FALSE(ImageEncoder::WriteJpeg(tmp.file("a.jpg"), 5, 4, px, 90, error));
    EXPECT_FALSE(std::filesystem::exists(tmp.file("a.jpg")));
    EXPECT_FALSE(ImageEncoder::WritePng(tmp.file("no/such/folder.png"), 4, 4, px, error));
    EXPECT_NE(error.find("no/such/folder.png"), std::string::npos) << error;
}
