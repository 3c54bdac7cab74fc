#pragma once
// The eyes of the phone in the viewer and the tangents of an eye's
// asymmetric frustum.
namespace platform {

enum class Eye { Left = 0, Right = 1 };

inline int EyeIndex(Eye eye) { return eye == Eye::Left ? 0 : 1; }

struct FovTangents {
    float left = 1.0f;
    float right = 1.0f;
    float bottom = 1.0f;
    float top = 1.0f;
};

}  // namespace platform
