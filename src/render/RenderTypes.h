#pragma once
// Small vocabulary shared by the renderer's pieces.
#include <cstdint>

namespace render {

enum class Eye { Left = 0, Right = 1 };

inline int EyeIndex(Eye eye) { return eye == Eye::Left ? 0 : 1; }

struct FrameSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

// An asymmetric frustum as the tangents of the half-angles from the view axis
// to each edge; all positive for a frustum that contains its axis.
struct FovTangents {
    float left = 1.0f;
    float right = 1.0f;
    float bottom = 1.0f;
    float top = 1.0f;
};

}  // namespace render
