/*
 * Tests the picture generator, its file naming and its encoders directly, without the service.
 * Drawn faces are compared pixel by pixel for repeatability, distinctness and the horizontal shift
 * between the eyes. Encoded pictures go through the decoders of the test helper, which shows that
 * the bytes are readable and keep their size. Several checks index faces by position, so they
 * depend on the eye and face order fixed in the first test.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "imagegen/Codec.h"
#include "imagegen/FaceNames.h"
#include "imagegen/Generator.h"
#include "tools/DecodedImage.h"

using imagegen::Eye;
using imagegen::Face;

namespace {

// The view does not own the bytes. Passing a temporary vector is fine within one call expression,
// because the temporary lives until that expression ends and the decoders return pixels of their
// own.
std::string_view Bytes(const std::vector<std::uint8_t>& v) {
    return {reinterpret_cast<const char*>(v.data()), v.size()};
}

// Centre column of the white run crossing row `y`, or -1.
int WhiteRunCentre(const imagegen::Image& img, int y) {
    // Takes the middle between the first and last pure white pixel, so gaps are not noticed and
    // the row must cross a single white shape. White from 120 to 127 gives 247 / 2 = 123.
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x) {
        const auto c = img.At(x, y);
        if (c.r == 255 && c.g == 255 && c.b == 255) {
            if (first < 0) first = x;
            last = x;
        }
    }
    return first < 0 ? -1 : (first + last) / 2;
}

}  // namespace

TEST(FaceNamesTest, TwelveFilesInTheRecordsOrder) {
    std::vector<std::string> suffixes;
    for (auto eye : imagegen::kEyes)
        for (auto face : imagegen::kFaces) suffixes.push_back(imagegen::FaceSuffix(eye, face));
    EXPECT_EQ(suffixes, (std::vector<std::string>{"_ll", "_lr", "_lu", "_ld", "_lf", "_lb", "_rl", "_rr", "_ru", "_rd",
                                                  "_rf", "_rb"}));
    EXPECT_EQ(imagegen::FaceLabel(Eye::Left, Face::Front), "FRONT L");
    EXPECT_EQ(imagegen::FaceLabel(Eye::Right, Face::Down), "DOWN R");
}

TEST(FaceNamesTest, PatternsNameTheFiles) {
    // The last two cases fix the edges: an unknown placeholder stays in the name as written, and
    // an empty pattern gives an empty name.
    const std::vector<std::tuple<std::string, Eye, Face, std::string>> cases = {
        {"{slug}{suffix}.jpg", Eye::Left, Face::Left, "lobby_ll.jpg"},
        {"{slug}{suffix}", Eye::Right, Face::Back, "lobby_rb"},
        {"{eye}/{face}-{slug}.jpg", Eye::Right, Face::Up, "r/u-lobby.jpg"},
        {"{slug}{slug}{unknown}", Eye::Left, Face::Down, "lobbylobby{unknown}"},
        {"", Eye::Left, Face::Down, ""},
    };
    for (const auto& [pattern, eye, face, expected] : cases)
        EXPECT_EQ(imagegen::FormatFaceFileName(pattern, "lobby", eye, face), expected) << pattern;
}

TEST(GeneratorTest, FacesAreRepeatableAndDistinct) {
    constexpr int kSize = 128;
    imagegen::Generator gen;
    imagegen::FaceOptions options;
    options.size = kSize;
    options.subtitle = "Pier 1";

    std::vector<imagegen::Image> faces;
    for (auto eye : imagegen::kEyes)
        for (auto face : imagegen::kFaces) faces.push_back(gen.DrawFace(eye, face, options));

    // The same inputs give the same pixels and the same file bytes.
    const auto again = imagegen::Generator().DrawFace(Eye::Right, Face::Front, options);
    // Faces are stored left eye first, six per eye, so the right eye's front face is 6 + 4 = 10.
    EXPECT_EQ(again.pixels(), faces[10].pixels());
    EXPECT_EQ(imagegen::EncodeJpeg(again), imagegen::EncodeJpeg(faces[10]));

    // Inside the first grid cell every face has its own colour, the same in both eyes.
    const int px = kSize / 16, py = kSize / 16;
    for (std::size_t a = 0; a < 6; ++a) {
        // Adding 6 moves from a left-eye face to the same face of the right eye.
        const auto left = faces[a].At(px, py), right = faces[a + 6].At(px, py);
        EXPECT_EQ(std::tie(left.r, left.g, left.b), std::tie(right.r, right.g, right.b)) << a;
        for (std::size_t b = a + 1; b < 6; ++b) {
            const auto other = faces[b].At(px, py);
            EXPECT_NE(std::tie(left.r, left.g, left.b), std::tie(other.r, other.g, other.b)) << a << " vs " << b;
        }
    }
    // Every image differs from every other.
    for (std::size_t a = 0; a < faces.size(); ++a)
        for (std::size_t b = a + 1; b < faces.size(); ++b) EXPECT_NE(faces[a].pixels(), faces[b].pixels()) << a << " " << b;
}

TEST(GeneratorTest, CentreMarkCarriesTheStereoDisparity) {
    constexpr int kSize = 256;
    imagegen::Generator gen;
    imagegen::FaceOptions options;
    options.size = kSize;
    const auto left = gen.DrawFace(Eye::Left, Face::Up, options);
    const auto right = gen.DrawFace(Eye::Right, Face::Up, options);
    // A row through the vertical arm of the centre cross, clear of its horizontal bar and the labels.
    const int row = kSize / 2 + kSize / 32;
    const int l = WhiteRunCentre(left, row), r = WhiteRunCentre(right, row);
    ASSERT_GE(l, 0);
    ASSERT_GE(r, 0);
    const int d = imagegen::Generator::Disparity(Eye::Left, kSize);
    EXPECT_GT(d, 0);
    EXPECT_EQ(imagegen::Generator::Disparity(Eye::Right, kSize), -d);
    // The mark moves by d in one eye and by -d in the other. Runs of equal width round alike when
    // halved, so the distance is exact.
    EXPECT_EQ(l - r, 2 * d);
}

TEST(GeneratorTest, EncodedPicturesDecodeBack) {
    imagegen::Generator gen;
    imagegen::FaceOptions options;
    options.size = 96;
    const auto face = gen.DrawFace(Eye::Left, Face::Right, options);
    const auto jpeg = toolstest::DecodeJpeg(Bytes(imagegen::EncodeJpeg(face)));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->width, 96);
    EXPECT_EQ(jpeg->height, 96);
    // Lossy, but close to what was drawn.
    toolstest::DecodedImage drawn{96, 96, 3, face.pixels()};
    // The mean is on the 0 to 255 scale; an unequal size would yield 255 and fail.
    EXPECT_LT(toolstest::MeanDifference(*jpeg, drawn), 8.0);

    const auto thumb = toolstest::DecodeJpeg(Bytes(imagegen::EncodeJpeg(gen.DrawThumbnail("Harbour Walk"))));
    ASSERT_TRUE(thumb);
    // No size is passed to DrawThumbnail, so this pins its default of 320 by 200.
    EXPECT_EQ(std::tie(thumb->width, thumb->height), std::make_tuple(320, 200));

    const auto logo = toolstest::DecodePngRgba(Bytes(imagegen::EncodePng(gen.DrawLogo("Zirko", 200, 100))));
    ASSERT_TRUE(logo);
    EXPECT_EQ(std::tie(logo->width, logo->height), std::make_tuple(200, 100));
    // Index 3 is alpha in the RGBA pixels.
    EXPECT_EQ(logo->At(0, 0)[3], 0);            // corners see through
    EXPECT_EQ(logo->At(199, 99)[3], 0);
    EXPECT_EQ(logo->At(20, 50)[3], 255);        // the badge is opaque
}

TEST(GeneratorTest, TinyFacesAreRefused) {
    imagegen::Generator gen;
    imagegen::FaceOptions options;
    options.size = 8;
    // A size of 8 must be refused by an exception rather than give an unreadable face.
    EXPECT_THROW(gen.DrawFace(Eye::Left, Face::Left, options), std::invalid_argument);
    // A font path that cannot be opened fails in the constructor, before anything is drawn.
    EXPECT_THROW(imagegen::Generator("/nonexistent/font.ttf"), std::runtime_error);
}
