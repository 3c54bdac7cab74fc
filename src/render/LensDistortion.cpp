/*
 * Evaluates a radial distortion polynomial and fits another of the same form that undoes it.
 * ApproximateInverse samples radii, has SolveInverse find each exact inverse by bisection, and
 * passes the resulting linear system to SolveLeastSquares for the new coefficients. The work is
 * done in double and narrowed to float only at the end.
 */
#include "render/LensDistortion.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// Least squares A x = b by Householder QR; A is rows x cols, row-major.
std::vector<double> SolveLeastSquares(std::vector<double> a, std::vector<double> b, int rows, int cols) {
    auto at = [&](int r, int c) -> double& { return a[static_cast<std::size_t>(r * cols + c)]; };
    for (int k = 0; k < cols; ++k) {
        double norm = 0.0;
        for (int r = k; r < rows; ++r) norm += at(r, k) * at(r, k);
        norm = std::sqrt(norm);
        if (norm == 0.0) continue;
        // Taking the sign opposite to the diagonal makes the subtraction below add magnitudes, so
        // v[0] loses no digits to cancellation.
        double alpha = at(k, k) > 0 ? -norm : norm;
        std::vector<double> v(static_cast<std::size_t>(rows - k));
        for (int r = k; r < rows; ++r) v[static_cast<std::size_t>(r - k)] = at(r, k);
        v[0] -= alpha;
        double vv = 0.0;
        for (double x : v) vv += x * x;
        if (vv == 0.0) continue;
        // Reflects the remaining columns, and then b, across the plane normal to v, which zeroes
        // column k below its diagonal.
        for (int c = k; c < cols; ++c) {
            double dot = 0.0;
            for (int r = k; r < rows; ++r) dot += v[static_cast<std::size_t>(r - k)] * at(r, c);
            double f = 2.0 * dot / vv;
            for (int r = k; r < rows; ++r) at(r, c) -= f * v[static_cast<std::size_t>(r - k)];
        }
        double dot = 0.0;
        for (int r = k; r < rows; ++r) dot += v[static_cast<std::size_t>(r - k)] * b[static_cast<std::size_t>(r)];
        double f = 2.0 * dot / vv;
        for (int r = k; r < rows; ++r) b[static_cast<std::size_t>(r)] -= f * v[static_cast<std::size_t>(r - k)];
    }
    std::vector<double> x(static_cast<std::size_t>(cols), 0.0);
    // The top square of A is now upper triangular, so the unknowns come out last to first. A zero
    // pivot gives a zero coefficient rather than a division by zero.
    for (int k = cols - 1; k >= 0; --k) {
        double sum = b[static_cast<std::size_t>(k)];
        for (int c = k + 1; c < cols; ++c) sum -= at(k, c) * x[static_cast<std::size_t>(c)];
        x[static_cast<std::size_t>(k)] = at(k, k) != 0.0 ? sum / at(k, k) : 0.0;
    }
    return x;
}

}  // namespace

LensDistortion::LensDistortion(std::vector<float> coefficients) : coefficients_(std::move(coefficients)) {}

float LensDistortion::Factor(float radius) const { return static_cast<float>(FactorD(radius)); }

// Power steps through r^2, r^4, r^6. With coefficients 0.5 and 0.25 at radius 2 the factor is 1 +
// 0.5*4 + 0.25*16 = 7.
double LensDistortion::FactorD(double radius) const {
    double r2 = radius * radius;
    double power = r2;
    double factor = 1.0;
    for (float k : coefficients_) {
        factor += static_cast<double>(k) * power;
        power *= r2;
    }
    return factor;
}

// With the single coefficient 1 and radius 2 the answer is 1, since 1 * (1 + 1) = 2: the bracket
// starts as 0 to 2 and bisection closes in on 1.
double LensDistortion::SolveInverse(double radius) const {
    auto f = [&](double r) { return r * FactorD(r); };
    // Bracket the root on the rising part of the curve; past its top the
    // distortion folds back, and the top is the best answer there is.
    double lo = 0.0;
    double hi = radius > 0 ? radius : 0.0;
    for (int i = 0; i < 60 && f(hi) < radius; ++i) {
        double next = hi * 1.5 + 1e-3;
        if (f(next) <= f(hi)) break;
        lo = hi;
        hi = next;
    }
    // Reached without a bracket when the curve stops rising. With coefficient -0.1 and radius 1.5,
    // f(1.5) is 1.1625 and the next step, 2.251, gives about 1.110, so 1.5 is returned.
    if (f(hi) < radius) return hi;
    for (int i = 0; i < 100; ++i) {
        double mid = 0.5 * (lo + hi);
        if (f(mid) < radius) lo = mid;
        else hi = mid;
    }
    return 0.5 * (lo + hi);
}

LensDistortion LensDistortion::ApproximateInverse(float maxRadius, int samples, int coefficientCount) const {
    // Written as a negated comparison so that a NaN maxRadius also ends up here, with the identity
    // as the result.
    if (samples < 1 || coefficientCount < 1 || !(maxRadius > 0.0f)) return LensDistortion{};
    // inverse(r) = r (1 + sum c_j r^(2j)): fit c to inverse(r) - r = sum c_j r^(2j+1).
    std::vector<double> a(static_cast<std::size_t>(samples * coefficientCount));
    std::vector<double> b(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        // Starts at i + 1 because radius 0 would give a row of zeros that tells the fit nothing;
        // the last sample is maxRadius itself.
        double r = static_cast<double>(maxRadius) * (i + 1) / samples;
        double exact = SolveInverse(r);
        b[static_cast<std::size_t>(i)] = exact - r;
        double power = r * r * r;
        for (int j = 0; j < coefficientCount; ++j) {
            a[static_cast<std::size_t>(i * coefficientCount + j)] = power;
            power *= r * r;
        }
    }
    std::vector<double> c = SolveLeastSquares(std::move(a), std::move(b), samples, coefficientCount);
    std::vector<float> out(c.size());
    std::transform(c.begin(), c.end(), out.begin(), [](double v) { return static_cast<float>(v); });
    return LensDistortion(std::move(out));
}

}  // namespace render
