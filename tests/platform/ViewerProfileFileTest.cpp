/*
 * Exercises the viewer profile as JSON text, as a file on disk and as a plain set of values to be
 * checked. Most cases start from one valid profile, serialise it and change a single thing, so the
 * result can be put down to that change. Parse, Read and ReadDeviceParams all answer with a result
 * that holds either parameters or an error text. CheckViewerParameters works on the values alone,
 * with no JSON involved. The last test goes through the services object, which finds the profile
 * by its file name in the data folder.
 */
#include "platform/ViewerProfileFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "platform/JsonText.h"
#include "platform/PhoneViewerServices.h"
#include "support/TempDir.h"

using platform::CheckViewerParameters;
using platform::ViewerParameters;
using platform::ViewerProfileFile;

namespace {

// The baseline for the other tests. It has to pass CheckViewerParameters itself, or a case that
// spoils one value would fail for the wrong reason.
ViewerParameters Good() {
    ViewerParameters p;
    p.screenToLensDistance = 0.042f;
    p.interLensDistance = 0.060f;
    p.trayToLensDistance = 0.035f;
    p.verticalAlignment = 0;
    p.leftEyeFieldOfViewAngles = {40.0f, 41.0f, 42.0f, 43.0f};
    p.distortionCoefficients = {0.44f, 0.16f};
    return p;
}

// A valid file with one key's value replaced by raw JSON text, or the key dropped.
std::string WithKey(const std::string& key, const std::string& rawValue) {
    // Starting from Write's own output keeps the remaining keys valid. The key passed in must be
    // spelled as Write spells it, or the intended value stays untouched.
    auto j = platform::Json::parse(ViewerProfileFile::Write(Good()));
    if (rawValue.empty()) {
        j.erase(key);
    } else {
        // The replacement is parsed as JSON, so its quoting decides its type: 0.06 in inner quotes
        // becomes a string, while a bare 0 becomes a number.
        j[key] = platform::Json::parse(rawValue);
    }
    return j.dump();
}

}  // namespace

TEST(ViewerProfileFileTest, WrittenProfileReadsBack) {
    testsupport::TempDir dir;
    const std::string path = dir.file("viewer_profile.json");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the provider opens it.
    std::ofstream(path) << ViewerProfileFile::Write(Good());
    auto result = platform::ViewerProfileFileProvider(path).ReadDeviceParams();
    ASSERT_TRUE(result.parameters) << result.error;
    const ViewerParameters& p = *result.parameters;
    EXPECT_FLOAT_EQ(p.screenToLensDistance, 0.042f);
    EXPECT_FLOAT_EQ(p.interLensDistance, 0.060f);
    EXPECT_FLOAT_EQ(p.trayToLensDistance, 0.035f);
    EXPECT_EQ(p.verticalAlignment, 0);
    // The arrays are compared exactly, unlike the distances above, so Write must keep enough
    // digits for a value such as 0.44f to come back as the same float.
    EXPECT_EQ(p.leftEyeFieldOfViewAngles, (std::vector<float>{40.0f, 41.0f, 42.0f, 43.0f}));
    EXPECT_EQ(p.distortionCoefficients, (std::vector<float>{0.44f, 0.16f}));
}

TEST(ViewerProfileFileTest, LongerArraysAndOddAlignmentsAreAccepted) {
    // The extra entries lie far outside what is accepted in the used positions: an angle of 90 and
    // a coefficient of 12 are refused further down, yet 1000 and 99 pass here as the fifth angle
    // and third coefficient.
    auto p = Good();
    p.leftEyeFieldOfViewAngles.push_back(1000.0f);  // unused entries are not checked
    p.distortionCoefficients = {0.3f, 0.1f, 99.0f};
    p.verticalAlignment = 5;
    auto result = ViewerProfileFile::Parse(ViewerProfileFile::Write(p));
    ASSERT_TRUE(result.parameters) << result.error;
    EXPECT_EQ(result.parameters->leftEyeFieldOfViewAngles.size(), 5u);
    EXPECT_EQ(result.parameters->verticalAlignment, 5);
}

TEST(ViewerProfileFileTest, FirstOfDuplicateKeysCounts) {
    std::string text = ViewerProfileFile::Write(Good());
    // Position 1 is just after the opening brace, so this entry precedes the one Write produced.
    // The text then holds 0.07 followed by 0.06 for the same key, and 0.07 must win.
    text.insert(1, "\"inter_lens_distance\": 0.07,");
    auto result = ViewerProfileFile::Parse(text);
    ASSERT_TRUE(result.parameters) << result.error;
    EXPECT_FLOAT_EQ(result.parameters->interLensDistance, 0.07f);
}

TEST(ViewerProfileFileTest, BadProfilesFailWithAReason) {
    struct Case {
        const char* what;
        std::string text;
        // Only a piece of the expected error, so the wording around it can change without breaking
        // the test.
        const char* fragment;
    };
    // The fragments show two kinds of message. A key that is missing, mistyped or does not fit a
    // float is named as in the file, with underscores; a value that was read but is out of range
    // is named in words. The number 1e300 is valid JSON but exceeds the largest float, about
    // 3.4e38, so it belongs to the first kind. The value 35 is the baseline's 0.035 written in
    // millimetres.
    const Case cases[] = {
        {"not JSON", "{\"format\": ", "not JSON"},
        {"an array", "[1, 2]", "not a JSON object"},
        {"other format", WithKey("format", "\"cardboard\""), "unknown format"},
        {"newer version", WithKey("version", "2"), "version 2"},
        {"missing distance", WithKey("screen_to_lens_distance", ""), "screen_to_lens_distance"},
        {"distance as text", WithKey("inter_lens_distance", "\"0.06\""), "inter_lens_distance"},
        {"fractional alignment", WithKey("vertical_alignment", "1.5"), "vertical_alignment"},
        {"three angles", WithKey("left_eye_field_of_view_angles", "[40, 40, 40]"), "3 angles"},
        {"one coefficient", WithKey("distortion_coefficients", "[0.4]"), "1 coefficients"},
        {"angles not numbers", WithKey("left_eye_field_of_view_angles", "[40, \"a\", 40, 40]"), "not a number"},
        {"no coefficients", WithKey("distortion_coefficients", ""), "distortion_coefficients"},
        {"negative distance", WithKey("screen_to_lens_distance", "-0.04"), "screen to lens distance"},
        {"zero lens separation", WithKey("inter_lens_distance", "0"), "inter lens distance"},
        {"distance in millimetres", WithKey("tray_to_lens_distance", "35"), "tray to lens distance"},
        {"angle of 90", WithKey("left_eye_field_of_view_angles", "[40, 90, 40, 40]"), "field of view angle"},
        {"huge coefficient", WithKey("distortion_coefficients", "[0.4, 12]"), "distortion coefficient"},
        {"float overflow", WithKey("inter_lens_distance", "1e300"), "inter_lens_distance"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = ViewerProfileFile::Parse(c.text);
        EXPECT_FALSE(result.parameters);
        EXPECT_NE(result.error.find(c.fragment), std::string::npos) << result.error;
    }
}

TEST(ViewerProfileFileTest, MissingAndOversizedFilesFail) {
    testsupport::TempDir dir;
    auto missing = ViewerProfileFile::Read(dir.file("absent.json"));
    EXPECT_FALSE(missing.parameters);
    EXPECT_NE(missing.error.find("no viewer profile"), std::string::npos);

    const std::string big = dir.file("big.json");
    // One byte over the limit is the smallest file that must be refused. Blanks alone are not JSON
    // either, so the expected message also shows that size is reported ahead of content.
    std::ofstream(big) << std::string(ViewerProfileFile::kMaxBytes + 1, ' ');
    auto oversized = ViewerProfileFile::Read(big);
    EXPECT_FALSE(oversized.parameters);
    EXPECT_NE(oversized.error.find("too large"), std::string::npos);
}

// Comparisons with NaN are false, so a check that only asks whether a value is below the minimum
// or above the maximum would let NaN through.
TEST(ViewerProfileFileTest, ValuesThatAreNotFiniteFailTheCheck) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, which is why the bad
        // value is passed as an argument instead of being captured.
        void (*spoil)(ViewerParameters&, float);
        float value;
    };
    const Case cases[] = {
        {"screen distance NaN", [](ViewerParameters& p, float v) { p.screenToLensDistance = v; }, nan},
        {"separation inf", [](ViewerParameters& p, float v) { p.interLensDistance = v; }, inf},
        {"tray NaN", [](ViewerParameters& p, float v) { p.trayToLensDistance = v; }, nan},
        {"angle NaN", [](ViewerParameters& p, float v) { p.leftEyeFieldOfViewAngles[3] = v; }, nan},
        {"k1 -inf", [](ViewerParameters& p, float v) { p.distortionCoefficients[0] = v; }, -inf},
        {"k2 NaN", [](ViewerParameters& p, float v) { p.distortionCoefficients[1] = v; }, nan},
    };
    // The check returns something that tests true when there is a problem, so false means
    // accepted. This is the control for the cases below.
    EXPECT_FALSE(CheckViewerParameters(Good()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerParameters p = Good();
        c.spoil(p, c.value);
        EXPECT_TRUE(CheckViewerParameters(p));
    }
}

TEST(PhoneViewerServicesTest, InstallsItsFacilitiesAndReadsTheProfileFromTheDataFolder) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("viewer_profile.json")) << ViewerProfileFile::Write(Good());
    std::ofstream(dir.file("head.txt")) << "0 10 0 0\n";
    {
        // The inner block ends the services' lifetime before the last check, which expects their
        // destruction to withdraw what they installed.
        platform::PhoneViewerServices services(dir.str());
        const auto& current = platform::DeviceServices::Current();
        EXPECT_EQ(current.display, &services.display);
        EXPECT_EQ(current.xr, &services.xr);
        ASSERT_NE(current.viewerParameters, nullptr);
        EXPECT_TRUE(current.viewerParameters->ReadDeviceParams().parameters);
        EXPECT_FALSE(services.LoadHeadScript(dir.file("head.txt")));
        // LoadHeadScript also tests true on failure. The rotation is read after this failed load,
        // so the script loaded before it must still be in force.
        EXPECT_TRUE(services.LoadHeadScript(dir.file("missing.txt")));
        std::vector<platform::XrNodeState> states;
        current.xr->GetNodeStates(states);
        EXPECT_NEAR(engine::Quat::EulerAngles(*states[0].rotation).y, 10.0f, 1e-4f);
    }
    EXPECT_EQ(platform::DeviceServices::Current().display, nullptr);
}
