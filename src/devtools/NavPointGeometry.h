#pragma once
// Where a nav-point marker stands around the viewer: the reachable point as
// seen from the current one with the current point's turn taken out, moved
// to the eye point (0, 1.4, 0), facing away from the evaluator.
#include "devtools/NavPointDocument.h"
#include "engine/Math.h"

namespace devtools {

inline constexpr engine::Vector3 kEyePoint{0.0f, 1.4f, 0.0f};

struct MarkerPose {
    engine::Vector3 position{0.0f};
    engine::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

MarkerPose PlaceMarker(const fpr& current, const fpr& target, const engine::Vector3& evaluatorPosition);
// The target carried out of the current point's frame into the evaluator's
// (the end of the cyan debug line).
engine::Vector3 ThroughEvaluator(const fpr& current, const fpr& target, const engine::Matrix4& evaluatorToWorld);

}  // namespace devtools
