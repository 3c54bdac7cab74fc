#pragma once
// What the phone's viewer parameter provider tells about the viewer in use:
// the lens distances, the vertical alignment, the left eye's field-of-view
// angles and the distortion coefficients. A provider either answers all of
// them or fails with a reason.
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ViewerParameters {
    // Metres.
    float screenToLensDistance = 0.0f;
    float interLensDistance = 0.0f;
    float trayToLensDistance = 0.0f;
    // The provider's numbering: 0 bottom, 1 centre, 2 top. Other values pass through.
    int verticalAlignment = 0;
    // Degrees: outer, inner, upper, lower; further entries are ignored.
    std::vector<float> leftEyeFieldOfViewAngles;
    // k1, k2; further entries are ignored.
    std::vector<float> distortionCoefficients;
};

// Why the parameters cannot be used, or empty when they can. Fewer than four
// angles or two coefficients, a value that is not finite, a distance outside
// its range (lens separation and screen distance in (0, 0.2] m, tray distance
// in [0, 0.2] m), an angle outside (0, 90) degrees or a coefficient beyond
// +-5 fail; only the entries that are used are checked.
std::optional<std::string> CheckViewerParameters(const ViewerParameters& parameters);

struct ViewerParametersResult {
    std::optional<ViewerParameters> parameters;
    // Set when `parameters` is empty.
    std::string error;

    static ViewerParametersResult Failure(std::string why) { return {std::nullopt, std::move(why)}; }
};

class ViewerParameterProvider {
public:
    virtual ~ViewerParameterProvider() = default;
    // Reads the viewer's parameters afresh.
    virtual ViewerParametersResult ReadDeviceParams() = 0;
};

// Answers set values or a set failure; counts the reads.
class FakeViewerParameterProvider final : public ViewerParameterProvider {
public:
    void SetParameters(ViewerParameters parameters) { result_ = {std::move(parameters), {}}; }
    void SetFailure(std::string why) { result_ = ViewerParametersResult::Failure(std::move(why)); }
    ViewerParametersResult ReadDeviceParams() override {
        ++reads_;
        return result_;
    }
    int reads() const { return reads_; }

private:
    ViewerParametersResult result_ = ViewerParametersResult::Failure("no viewer parameters");
    int reads_ = 0;
};

}  // namespace platform
