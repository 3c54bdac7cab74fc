#pragma once
// Where the eyes sit for a head orientation: they turn about a neck pivot
// below and behind them, so looking down moves them down and forward.
#include "engine/Math.h"

namespace platform {

// The eyes' offset from the neck pivot, metres: up 0.075, forward 0.08.
inline constexpr engine::Vector3 kNeckOffset{0.0f, 0.075f, 0.08f};

// (rotation · offset − (0, offset.y, 0)) × scale: (0, 0, 0.08) × scale with the head level.
engine::Vector3 NeckModelPosition(const engine::Quaternion& rotation, float scale,
                                  const engine::Vector3& offset = kNeckOffset);

}  // namespace platform
