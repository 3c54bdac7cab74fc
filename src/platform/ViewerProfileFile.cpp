/*
 * Turns JSON text into viewer parameters and back, with rejected input reported as a result that
 * carries a message. Read checks the file size, loads the bytes and hands them to Parse, which
 * settles format and version first, then fills one local parameter set and has
 * CheckViewerParameters judge it as a whole. A caller of Parse therefore gets a full set or an
 * error, not a half-filled set. Write spells out the same keys separately, so a key renamed here
 * in one direction must be renamed in the other.
 */
#include "platform/ViewerProfileFile.h"

#include <filesystem>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/JsonFields.h"
#include "platform/JsonText.h"

namespace platform {

namespace {

// "\"key\"" followed by `what`.
std::string AboutKey(std::string_view key, std::string_view what) {
    std::string text;
    text.reserve(key.size() + what.size() + 2);
    text.push_back('"');
    text.append(key);
    text.push_back('"');
    text.append(what);
    return text;
}

// Reads an array of numbers into `out`; an error text on anything else.
std::optional<std::string> ReadFloats(const Json& object, std::string_view key, std::vector<float>& out) {
    auto array = JsonGetArray(object, key);
    if (!array) return AboutKey(key, " is missing or not an array");
    // Emptied only once the array is found. A bad element leaves the earlier ones in `out`, which
    // does no harm in Parse because it drops its local parameters on error. An empty array
    // succeeds, as the length is not checked here.
    out.clear();
    for (const Json& item : *array.value) {
        auto value = JsonAs<float>(item);
        if (!value) return AboutKey(key, " holds a value that is not a number");
        out.push_back(value.value);
    }
    return std::nullopt;
}

}  // namespace

ViewerParametersResult ViewerProfileFile::Parse(std::string_view text) {
    std::string parseError;
    auto json = JsonText::Parse(text, JsonDuplicateKeys::KeepFirst, &parseError);
    if (!json) return ViewerParametersResult::Failure("viewer profile is not JSON: " + parseError);
    if (!json->is_object()) return ViewerParametersResult::Failure("viewer profile is not a JSON object");

    std::string format;
    std::int32_t version = 0;
    ViewerParameters p;
    JsonFields in(*json, "viewer profile");
    in.Required("format", format).Required("version", version);
    // If either key could not be read, this check and the next are skipped and the later ok() test
    // reports the error. Judging the version before the other keys means a version 2 file is
    // called unsupported, not blamed for missing fields.
    if (in.ok() && format != kFormat) return ViewerParametersResult::Failure("viewer profile has an unknown format");
    if (in.ok() && version != kVersion) {
        return ViewerParametersResult::Failure("viewer profile version " + std::to_string(version) +
                                               " is not supported");
    }
    in.Required("screen_to_lens_distance", p.screenToLensDistance)
        .Required("inter_lens_distance", p.interLensDistance)
        .Required("tray_to_lens_distance", p.trayToLensDistance)
        .Required("vertical_alignment", p.verticalAlignment);
    if (!in.ok()) return ViewerParametersResult::Failure(in.error());
    if (auto e = ReadFloats(*json, "left_eye_field_of_view_angles", p.leftEyeFieldOfViewAngles)) {
        return ViewerParametersResult::Failure("viewer profile: " + *e);
    }
    if (auto e = ReadFloats(*json, "distortion_coefficients", p.distortionCoefficients)) {
        return ViewerParametersResult::Failure("viewer profile: " + *e);
    }
    if (auto e = CheckViewerParameters(p)) return ViewerParametersResult::Failure("viewer profile: " + *e);
    return {std::move(p), {}};
}

ViewerParametersResult ViewerProfileFile::Read(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return ViewerParametersResult::Failure("no viewer profile at " + path);
    // Tested before the read so that an oversized file is not loaded: 65536 bytes still pass,
    // 65537 do not.
    if (size > kMaxBytes) return ViewerParametersResult::Failure("viewer profile " + path + " is too large");
    FileRead file = AtomicFile::Read(path);
    if (!file) return ViewerParametersResult::Failure("viewer profile " + path + " cannot be read: " + file.error);
    return Parse(file.bytes);
}

std::string ViewerProfileFile::Write(const ViewerParameters& p) {
    OrderedJson j;
    j["format"] = kFormat;
    j["version"] = kVersion;
    j["screen_to_lens_distance"] = p.screenToLensDistance;
    j["inter_lens_distance"] = p.interLensDistance;
    j["tray_to_lens_distance"] = p.trayToLensDistance;
    j["vertical_alignment"] = p.verticalAlignment;
    j["left_eye_field_of_view_angles"] = p.leftEyeFieldOfViewAngles;
    j["distortion_coefficients"] = p.distortionCoefficients;
    // When Dump yields no text the result is "{}", which Parse turns down because the required
    // keys are absent.
    return JsonText::Dump(j, nullptr, 2).value_or("{}");
}

}  // namespace platform
