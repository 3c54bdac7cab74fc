#pragma once
// Radial lens distortion r' = r (1 + k1 r^2 + k2 r^4 + ...), with r in
// tangent units (distance on the screen over the screen-to-lens distance).
// Distort maps where a point lies on the screen to where the eye sees it
// through the lens; the fitted inverse goes back.
#include <vector>

namespace render {

class LensDistortion {
public:
    // No distortion.
    LensDistortion() = default;
    explicit LensDistortion(std::vector<float> coefficients);
    LensDistortion(float k1, float k2) : LensDistortion(std::vector<float>{k1, k2}) {}

    const std::vector<float>& coefficients() const { return coefficients_; }

    // 1 + k1 r^2 + k2 r^4 + ...
    float Factor(float radius) const;
    float Distort(float radius) const { return radius * Factor(radius); }

    // A least-squares fit of the inverse, a polynomial of the same form with
    // `coefficientCount` terms, over `samples` radii in (0, maxRadius] of the
    // radii the inverse takes, so Distort(inverse.Distort(r)) ~ r there.
    LensDistortion ApproximateInverse(float maxRadius = 1.0f, int samples = 100, int coefficientCount = 6) const;

private:
    // The radius that distorts to `radius`, solved numerically.
    double SolveInverse(double radius) const;
    double FactorD(double radius) const;

    std::vector<float> coefficients_;
};

}  // namespace render
