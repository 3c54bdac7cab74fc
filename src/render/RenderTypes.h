#pragma once
// Small vocabulary shared by the renderer's pieces.
#include <cstdint>

#include "platform/StereoTypes.h"
#include "platform/ViewerProfile.h"

namespace render {

using Eye = platform::Eye;
using platform::EyeIndex;
using platform::EyeFrustum;
using platform::EyeOffsetX;
using platform::LensCenterOnScreen;
using platform::LensDistortion;
using platform::ScreenPoint;
using platform::ViewerProfile;

struct FrameSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const FrameSize&, const FrameSize&) = default;
};



using FovTangents = platform::FovTangents;

}  // namespace render
