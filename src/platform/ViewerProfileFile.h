#pragma once
// The viewer parameter provider of this platform: a JSON file of our own
// format that describes the viewer the phone sits in.
//
//   {
//     "format": "zirko-viewer-profile",
//     "version": 1,
//     "name": "Cardboard-like viewer",          (optional, for people)
//     "screen_to_lens_distance": 0.042,          metres
//     "inter_lens_distance": 0.060,              metres
//     "tray_to_lens_distance": 0.035,            metres
//     "vertical_alignment": 0,                   0 bottom, 1 centre, 2 top
//     "left_eye_field_of_view_angles": [40, 40, 40, 40],   degrees: outer, inner, upper, lower
//     "distortion_coefficients": [0.44, 0.16]    k1, k2
//   }
//
// Every key but "name" is required; unknown keys are ignored; of duplicate
// keys the first counts. The file is at most 64 KiB. The values must pass
// CheckViewerParameters. Each read opens the file afresh, so a profile put in
// place later is seen by the next read.
#include <string>
#include <string_view>

#include "platform/ViewerParameters.h"

namespace platform {

class ViewerProfileFile {
public:
    static constexpr std::string_view kFormat = "zirko-viewer-profile";
    static constexpr int kVersion = 1;
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    // The parameters in `text`, or why they cannot be used.
    static ViewerParametersResult Parse(std::string_view text);
    // The parameters in the file at `path`, or why they cannot be used.
    static ViewerParametersResult Read(const std::string& path);
    // The text of a file that Parse reads back as `parameters`.
    static std::string Write(const ViewerParameters& parameters);
};

// Reads the profile file at a fixed path on every request.
class ViewerProfileFileProvider final : public ViewerParameterProvider {
public:
    explicit ViewerProfileFileProvider(std::string path) : path_(std::move(path)) {}
    ViewerParametersResult ReadDeviceParams() override { return ViewerProfileFile::Read(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace platform
