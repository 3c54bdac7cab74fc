#pragma once
// The phone in the viewer: the screen's size, where the lenses sit over it,
// how far their view may reach and how they distort. From it follow each
// eye's asymmetric frustum and the lens centre on the screen.
#include "render/LensDistortion.h"
#include "render/RenderTypes.h"

namespace render {

struct ViewerProfile {
    struct Screen {
        // Metres; the phone lies in landscape, width the long side.
        float width = 0.110f;
        float height = 0.062f;
        // Between the screen's lower edge and the tray the phone rests on.
        float border = 0.003f;
    };
    // How the lens height is measured: from the tray up, from the top down, or the middle.
    static constexpr int kAlignTop = -1;
    static constexpr int kAlignCenter = 0;
    static constexpr int kAlignBottom = 1;
    struct Lenses {
        // Between the two lens centres, metres.
        float separation = 0.060f;
        // From the tray (or the top, when aligned there) to the lens centres, metres.
        float offset = 0.035f;
        // From the screen to the lenses, metres.
        float screenDistance = 0.042f;
        // kAlignTop, kAlignCenter or kAlignBottom; any other value counts as centred.
        int alignment = kAlignBottom;
    };
    // Degrees, the largest angles the lenses let through.
    struct MaxFov {
        float outer = 40.0f;
        float inner = 40.0f;
        float upper = 40.0f;
        float lower = 40.0f;
    };

    Screen screen;
    Lenses lenses;
    MaxFov maxFov;
    LensDistortion distortion{0.4f, 0.2f};
    LensDistortion inverseDistortion = distortion.ApproximateInverse();
};

// Where a lens centre lies on the screen, metres from its lower left corner.
struct ScreenPoint {
    float x = 0.0f;
    float y = 0.0f;
};
ScreenPoint LensCenterOnScreen(const ViewerProfile& profile, Eye eye);

// Each edge reaches as far as the eye's half of the screen shows through the
// lens, but no further than the lens's largest angle. The left eye's outer edge
// is its left one; the right eye mirrors it.
FovTangents EyeFrustum(const ViewerProfile& profile, Eye eye);

// The eye's offset from the head centre along x, metres (half the lens separation).
float EyeOffsetX(const ViewerProfile& profile, Eye eye);

}  // namespace render
